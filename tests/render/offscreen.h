// Offscreen windows for render tests: one joined to a world's frame, and the frame it drew last
// read back through the game's own screenshot path.
#pragma once

#include "platform/app/window.h"
#include "platform/render/bitmap.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stb_image.h>
#include <string>

// An offscreen window of the default size joined to the world's frame; null when there is none.
inline std::unique_ptr<platform::WindowBackend> attach_offscreen(platform::World& world)
{
    std::string error;
    platform::BackendOptions options;
    options.offscreen = true;
    auto backend = platform::WindowBackend::create(options, &error);
    EXPECT_TRUE(backend) << error;
    if (backend && !backend->attach(world))
    {
        ADD_FAILURE() << "the backend could not join the frame";
        return nullptr;
    }
    return backend;
}

// The frame drawn last, through a PNG named `name` in the build folder that goes afterwards.
inline platform::Bitmap last_frame(platform::WindowBackend& backend, platform::World& world,
                                   const std::string& name)
{
    const std::string path = std::string(GW_BINARY_DIR) + "/" + name + ".png";
    platform::Bitmap image;
    EXPECT_TRUE(backend.screenshot(world, path));
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (pixels)
    {
        image = platform::Bitmap(w, h);
        std::copy(pixels, pixels + image.pixels.size(), image.pixels.begin());
    }
    stbi_image_free(pixels);
    std::filesystem::remove(path);
    return image;
}

// Renders a small scene offscreen through the real window backend and checks the PNG it writes.
#include "headless_world.h"
#include "offscreen.h"
#include "platform/app/window.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/render/bitmap.h"
#include "platform/render/camera.h"
#include "platform/render/gl_surface.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

#include <SDL.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <stb_image.h>

using namespace platform;

// One frame holds lit meshes and a canvas image, so both the 3D and the UI drawing have to reach
// the PNG.
TEST(RenderSmoke, RedCubeInTheCentreOfAnOffscreenFrame)
{
    HeadlessWorld hw;
    ASSERT_TRUE(hw.load_text(R"({"objects": [
        {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -5]},
         "components": [{"type": "Camera", "fieldOfView": 50}]},
        {"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "Light"}]},
        {"name": "Cube", "transform": {"rotation": [0, 20, 0]}, "components": [{"type": "MeshRenderer",
         "mesh": "box", "sharedMaterials": [{"color": [0.9, 0.1, 0.1]}]}]},
        {"name": "Ground", "transform": {"position": [0, -1, 0]}, "components": [{"type": "MeshRenderer",
         "mesh": "plane", "sharedMaterials": [{"color": [0.4, 0.6, 0.35]}]}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
          {"name": "Badge", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "anchoredPosition": [20, -20], "sizeDelta": [200, 60]},
            {"type": "Image", "sprite": "rounded", "imageType": "Sliced", "color": [0.1, 0.2, 0.8]}]}]}
    ]})"))
        << hw.all_errors();

    auto backend = attach_offscreen(hw.world);
    ASSERT_TRUE(backend);
    // The fixed pixel positions further down, such as (640, 360) for the centre, hold only at this
    // size.
    ASSERT_EQ(backend->width(), 1280);
    ASSERT_EQ(backend->height(), 720);
    // The window has joined the frame by now, so these steps draw the picture that the screenshot
    // saves.
    hw.step(2);
    const std::string path = std::string(GW_BINARY_DIR) + "/render_smoke.png";
    ASSERT_TRUE(backend->screenshot(hw.world, path));
    // The cube and the ground are two mesh instances, hence more than one.
    EXPECT_GT(backend->renderer()->stats().instances, 1);

    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds, which is why px can count four bytes to a
    // pixel.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    // Rows follow one another from the top: at width 1280, pixel (120, 50) starts at byte (50 *
    // 1280 + 120) * 4 = 256480.
    auto px = [&](int x, int y) { return pixels + (size_t(y) * size_t(w) + size_t(x)) * 4; };
    // Every seventh pixel each way, 183 by 103 samples, is enough to tell a shaded scene from a
    // frame of one flat colour.
    std::set<uint32_t> colours;
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 7)
        {
            const unsigned char* p = px(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 20u) << "the frame looks blank";
    // Three points within about 20 pixels of the centre, where the camera looks straight at the
    // cube.
    for (auto [dx, dy] : {std::pair{0, 0}, {-20, 10}, {20, -10}})
    {
        const unsigned char* c = px(640 + dx, 360 + dy);
        SCOPED_TRACE(testing::Message() << int(c[0]) << "," << int(c[1]) << "," << int(c[2]));
        EXPECT_GT(c[0], 90);
        // The material's red is nine times its green and blue. Asking only for twice leaves room
        // for light and shade.
        EXPECT_GT(c[0], 2 * c[1]);
        EXPECT_GT(c[0], 2 * c[2]);
    }
    // The badge in the top-left corner (PNG rows run top-down) is blue.
    const unsigned char* badge = px(120, 50);
    // With a canvas unit taken as a pixel, the sampled point is the badge's middle: 20 + 200 / 2 =
    // 120 across and 20 + 60 / 2 = 50 down.
    EXPECT_GT(badge[2], 2 * badge[0]);
    stbi_image_free(pixels);
}

namespace
{
// When the screenshot cannot be read back, last_frame returns an empty bitmap; a default pixel is
// then returned instead of reading outside it.
platform::Rgba8 centre_pixel(platform::WindowBackend& backend, HeadlessWorld& hw,
                             const std::string& name)
{
    const platform::Bitmap frame = last_frame(backend, hw.world, name);
    return frame.empty() ? platform::Rgba8{} : frame.at(frame.width / 2, frame.height / 2);
}
} // namespace

// A shield or a lamp's glow: a blended sphere that is switched on after the scene loaded, under a
// parent that moves every frame, in front of an opaque wall. Its colour must reach the screen.
TEST(RenderSmoke, BlendedSphereSwitchedOnUnderAMovingParentIsSeen)
{
    // The shader, the sphere's colour, and the channel it must raise over the wall's.
    for (auto [shader, color, channel] :
         {std::tuple{"Transparent", "[0.1, 0.2, 1, 0.7]", &Rgba8::b},
          std::tuple{"Additive", "[1, 0.05, 0.05, 1]", &Rgba8::r}})
    {
        SCOPED_TRACE(shader);
        HeadlessWorld hw;
        // The scene is joined from raw strings around the two varying parts. The shader's quotes
        // are in the raw pieces, while color is already a JSON array and goes in bare.
        ASSERT_TRUE(hw.load_text(std::string(R"({"objects": [
            {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -5]},
             "components": [{"type": "Camera", "fieldOfView": 50}]},
            {"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "Light"}]},
            {"name": "Wall", "transform": {"position": [0, 0, 4], "scale": [20, 20, 1]},
             "components": [{"type": "MeshRenderer", "mesh": "box",
              "sharedMaterials": [{"color": [0.45, 0.45, 0.45]}]}]},
            {"name": "Car", "transform": {"position": [-2, 0, 0]}, "children": [
              {"name": "Glow", "active": false, "transform": {"scale": [1.5, 1, 1.2]},
               "components": [{"type": "MeshRenderer", "mesh": "sphere", "castShadows": false,
                "sharedMaterials": [{"shader": ")") +
                                 shader + R"(", "color": )" + color + R"(}]}]}]}
        ]})"))
            << hw.all_errors();
        auto backend = attach_offscreen(hw.world);
        ASSERT_TRUE(backend);
        Object* car = hw.world.find("Car");
        ASSERT_TRUE(car);
        // With the glow still inactive, this frame shows the bare wall at the centre, the baseline
        // for the comparison below.
        hw.step();
        const Rgba8 wall = centre_pixel(*backend, hw, "blended_wall");
        // The glow was inactive when the scene loaded and when the window joined, so the renderer
        // has to take it up late.
        car->find_child("Glow")->set_active(true);
        for (int i = 1; i <= 4; ++i)
        {
            // The car goes through x = -1.5, -1, -0.5 and 0, so only the last step puts the
            // sphere's middle on the camera's axis. Moving before the step makes the frame show
            // the new place.
            car->transform().set_position({-2 + 0.5f * float(i), 0, 0});
            hw.step();
        }
        const Rgba8 seen = centre_pixel(*backend, hw, "blended_sphere");
        SCOPED_TRACE(testing::Message()
                     << "wall " << int(wall.r) << "," << int(wall.g) << "," << int(wall.b)
                     << " sphere " << int(seen.r) << "," << int(seen.g) << "," << int(seen.b));
        // channel is a pointer to member: b for the transparent sphere, r for the additive one.
        // Measuring against the wall's own value keeps the scene's general brightness out of the
        // result.
        EXPECT_GT(int(seen.*channel), int(wall.*channel) + 60);
    }
}

TEST(RenderSmoke, F12WritesNewScreenshotsIntoTheDataFolder)
{
    const std::string data = std::string(GW_BINARY_DIR) + "/render_f12";
    // Files left by an earlier run would upset the count at the end.
    std::filesystem::remove_all(data);
    // A file already there with the name this second would give is kept.
    std::string error;
    // An output stream creates no folders, so the screenshots folder must exist once this call
    // returns, or the marker file below could not be written.
    const std::string first = new_screenshot_path(data + "/screenshots", &error);
    ASSERT_FALSE(first.empty()) << error;
    std::ofstream(first) << "older";

    HeadlessWorld hw;
    // This is the folder that first was placed under, so the key's screenshots meet the older file
    // there.
    hw.services.set_data_folder(data);
    ASSERT_TRUE(hw.load_text(R"({"objects": [{"name": "Camera", "tag": "MainCamera",
        "components": [{"type": "Camera"}]}]})"))
        << hw.all_errors();
    auto backend = attach_offscreen(hw.world);
    ASSERT_TRUE(backend);
    std::vector<std::string> logged;
    platform::set_log_recorder([&](LogLevel, std::string_view t) { logged.emplace_back(t); });
    // The two presses come close together and may well fall in the same second, yet each must get
    // a file of its own.
    for (int i = 0; i < 2; ++i)
    {
        // The press goes through SDL's own queue, as one from a keyboard does. The step draws a
        // frame, and pump then handles the queue.
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F12;
        SDL_PushEvent(&e);
        hw.step();
        backend->pump(hw.world);
    }
    // The recorder holds a reference to logged, so it is taken off before that vector goes out of
    // scope.
    platform::set_log_recorder({});

    std::set<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(data + "/screenshots"))
        files.insert(f.path().string());
    // The older file and one for each press: 1 + 2 = 3. Overwriting would leave fewer.
    EXPECT_EQ(files.size(), 3u);
    std::stringstream older;
    older << std::ifstream(first).rdbuf();
    EXPECT_EQ(older.str(), "older");
    int written = 0;
    // rfind from position 0 can match only at the start of the line, so this counts the lines that
    // begin with the message and the path.
    for (const std::string& line : logged)
        if (line.rfind("screenshot written to " + data + "/screenshots/getaway_", 0) == 0)
            ++written;
    EXPECT_EQ(written, 2);
}

TEST(RenderSmoke, TheMixIsSilentWhileTheWindowHasNoFocus)
{
    HeadlessWorld hw;
    ASSERT_TRUE(hw.load_text(R"({"objects": [{"name": "Camera", "tag": "MainCamera",
        "components": [{"type": "Camera"}]}]})"))
        << hw.all_errors();
    auto backend = attach_offscreen(hw.world);
    ASSERT_TRUE(backend);
    const Mixer& mixer = AudioSystem::of(hw.world).mixer();
    // Losing focus comes first, so the second round also proves that the mute is lifted again.
    for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED})
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        // SDL window events name their window by ID, so the event is addressed to this backend's
        // window.
        e.window.windowID = SDL_GetWindowID(backend->surface().sdl_window());
        SDL_PushEvent(&e);
        // Here pump comes before the step: the focus change is taken from the queue, and a whole
        // frame runs before the mute is read.
        backend->pump(hw.world);
        hw.step();
        EXPECT_EQ(mixer.muted(), event == SDL_WINDOWEVENT_FOCUS_LOST);
    }
}

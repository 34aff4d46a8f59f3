/*
 * Gives access to single pixels of a CPU image, writes the image as PNG and fills one from the GL
 * framebuffer. All of it relies on tightly packed rows of four bytes per pixel.
 */
#include "platform/render/bitmap.h"

#include "platform/render/gl.h"

#include <cstring>
#include <stb_image_write.h>

namespace platform
{
// Coordinates are not checked, so x and y must lie inside the image. In a bitmap 10 wide, (3, 2)
// starts at byte (2 * 10 + 3) * 4 = 92.
Rgba8 Bitmap::at(int x, int y) const
{
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Bitmap::set(int x, int y, Rgba8 c)
{
    uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

bool write_png(const std::string& path, const Bitmap& image, std::string* error)
{
    if (image.empty())
    {
        if (error)
            *error = path + ": nothing to write (empty image)";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                        image.width * 4))
    {
        if (error)
            *error = path + ": cannot write the PNG file";
        return false;
    }
    return true;
}

Bitmap read_framebuffer(int width, int height)
{
    Bitmap image(width, height);
    // This is GL context state and stays set after the call.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL rows run bottom-up; PNG rows top-down.
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Stops at half the height, or the rows would be swapped back. With height 5, rows 0 and 4
    // then 1 and 3 trade places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
    {
        uint8_t* a = &image.pixels[size_t(y) * row];
        uint8_t* b = &image.pixels[size_t(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // The screenshot is of the frame as seen: opaque.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
    return image;
}
} // namespace platform

// CPU images (RGBA8, rows top to bottom): procedural textures and sprites are drawn into them,
// screenshots are read back into them, and PNG files are written from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{
struct Rgba8
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

struct Bitmap
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4

    Bitmap() = default;
    Bitmap(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    Rgba8 at(int x, int y) const; // (0, 0) is the top-left pixel
    void set(int x, int y, Rgba8 c);
};

// Writes a PNG; false (with the reason in `error`) when the file cannot be written.
bool write_png(const std::string& path, const Bitmap& image, std::string* error);
// Reads the current GL read framebuffer's colour (bottom-up) into a top-down bitmap.
Bitmap read_framebuffer(int width, int height);
} // namespace platform

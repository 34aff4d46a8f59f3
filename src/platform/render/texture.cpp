/*
 * Draws procedural textures on the CPU and hands them out by name, with one shared copy per name.
 * builtin_texture looks in its cache first; on a miss, make picks the pattern and paint fills a
 * square bitmap by calling a function for each pixel. The irregular patterns draw on value_noise
 * and hash01, which depend only on position and a fixed seed, so the pixels are repeatable. The
 * cache is a plain map without a lock, so calls have to come from one thread at a time.
 */
#include "platform/render/texture.h"

#include <cmath>
#include <cstdint>
#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <map>

namespace platform
{
namespace
{
// A small integer hash: deterministic value noise for the procedural textures.
float hash01(uint32_t x, uint32_t y, uint32_t seed)
{
    // Unsigned overflow wraps by definition, so these products are well defined.
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Sixteen bits over 65535 give 0 to 1 with both ends reachable.
    return float((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// Tileable value noise on a `cells` grid over a `size` square.
float value_noise(int x, int y, int size, int cells, uint32_t seed)
{
    // With size 128 and 8 cells a cell is 16 pixels wide: x = 24 gives fx = 1.5, so cell 1 and tx
    // = 0.5.
    float fx = float(x) * float(cells) / float(size), fy = float(y) * float(cells) / float(size);
    int x0 = int(fx), y0 = int(fy);
    float tx = fx - float(x0), ty = fy - float(y0);
    // Easing flattens the slope at cell borders; plain linear weights would show creases along the
    // grid.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int cx, int cy) {
        // The modulo makes the neighbour past the last cell read as cell 0, so opposite edges meet
        // when tiled.
        return hash01(uint32_t(cx % cells), uint32_t(cy % cells), seed);
    };
    float a = glm::mix(at(x0, y0), at(x0 + 1, y0), tx);
    float b = glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return glm::mix(a, b, ty);
}

Rgba8 grey(float v, float alpha = 1)
{
    // The added half rounds to nearest. Only v is clamped, so alpha has to be within 0 to 1
    // already.
    auto b = uint8_t(glm::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
    return {b, b, b, uint8_t(alpha * 255)};
}

Rgba8 rgb(glm::vec3 c)
{
    c = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
    return {uint8_t(c.x), uint8_t(c.y), uint8_t(c.z), 255};
}

// Textures multiply the material colour, so they are mostly light greys around 1.
TexturePtr paint(const char* name, int size, auto&& pixel)
{
    auto t = std::make_shared<Texture>();
    t->name = name;
    t->image = Bitmap(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t->image.set(x, y, pixel(x, y));
    return t;
}

TexturePtr make(std::string_view name)
{
    if (name == "white")
        return paint("white", 4, [](int, int) { return grey(1); });
    if (name == "checker")
        return paint("checker", 64,
                     [](int x, int y) { return grey(((x / 32) + (y / 32)) % 2 ? 0.78f : 1.0f); });
    if (name == "grid")
        return paint("grid", 64,
                     [](int x, int y) { return grey(x % 64 < 2 || y % 64 < 2 ? 0.7f : 1.0f); });
    if (name == "noise")
        return paint("noise", 128, [](int x, int y) {
            return grey(0.82f + 0.18f * value_noise(x, y, 128, 8, 1));
        });
    if (name == "stripes")
        return paint("stripes", 64, [](int x, int) { return grey((x / 16) % 2 ? 0.8f : 1.0f); });
    if (name == "asphalt")
        return paint("asphalt", 128, [](int x, int y) {
            float v = 0.86f + 0.08f * value_noise(x, y, 128, 16, 2) +
                      0.06f * hash01(uint32_t(x), uint32_t(y), 3);
            return grey(v);
        });
    if (name == "ice")
        return paint("ice", 128, [](int x, int y) {
            float n = value_noise(x, y, 128, 6, 4);
            // Noise within 0.025 of the middle value forms thin contour lines, which become the
            // white cracks.
            float crack = std::abs(value_noise(x, y, 128, 10, 5) - 0.5f) < 0.025f ? 1.0f : 0.0f;
            glm::vec3 c = glm::mix(glm::vec3(0.62f, 0.84f, 1.0f), glm::vec3(0.9f, 0.97f, 1.0f), n);
            return rgb(glm::mix(c, glm::vec3(1), crack));
        });
    if (name == "camo")
        return paint("camo", 128, [](int x, int y) {
            float n = value_noise(x, y, 128, 5, 6);
            return grey(n > 0.62f ? 0.7f : (n > 0.4f ? 0.85f : 1.0f));
        });
    if (name == "dots")
        return paint("dots", 64, [](int x, int y) {
            // Offsets from the centre of a 32-pixel tile; the limit of 36 below gives a radius of
            // 6.
            float dx = float(x % 32) - 16, dy = float(y % 32) - 16;
            return grey(dx * dx + dy * dy < 36 ? 0.75f : 1.0f);
        });
    return nullptr;
}
} // namespace

TexturePtr builtin_texture(std::string_view name)
{
    // std::less<> lets find take the string_view without building a string first.
    static std::map<std::string, TexturePtr, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    TexturePtr t = make(name);
    // Unknown names are not stored, so repeated wrong names do not grow the map.
    if (t)
        cache.emplace(std::string(name), t);
    return t;
}
} // namespace platform

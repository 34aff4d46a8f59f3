// Vector icons on screen: drawn small and large through the distance-field path, an icon keeps
// sharp edges (few pixels of a colour between the icon's and the background's across an edge) and
// its own outline (it is not a disc).
#include "headless_world.h"
#include "platform/app/window.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/icons.h"

#include <gtest/gtest.h>
#include <stb_image.h>

namespace
{
using namespace platform;

struct EdgeMeasure
{
    int covered = 0;      // pixels more icon than background
    int crossings = 0;    // neighbour pairs on either side of the edge
    int in_between = 0;   // pixels clearly neither the icon's colour nor the background's
    float disc_match = 0; // overlap with the disc inscribed in the icon's square (1: a disc)
};

// White icons on black: the measures over a square of `size` pixels at (x0, y0), PNG rows.
EdgeMeasure measure(const unsigned char* pixels, int width, int x0, int y0, int size)
{
    auto lum = [&](int x, int y) { return pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; };
    EdgeMeasure m;
    int both = 0, disc = 0;
    const float r = float(size) / 2;
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x)
        {
            const bool in = lum(x, y) >= 128;
            m.covered += in;
            m.in_between += lum(x, y) > 40 && lum(x, y) < 215;
            if (x + 1 < x0 + size)
                m.crossings += in != (lum(x + 1, y) >= 128);
            if (y + 1 < y0 + size)
                m.crossings += in != (lum(x, y + 1) >= 128);
            const float dx = float(x - x0) + 0.5f - r, dy = float(y - y0) + 0.5f - r;
            const bool in_disc = dx * dx + dy * dy <= r * r;
            disc += in_disc;
            both += in && in_disc;
        }
    const int either = m.covered + disc - both;
    m.disc_match = either ? float(both) / float(either) : 0;
    return m;
}

TEST(IconRender, SharpAtEverySizeAndNotADisc)
{
    set_log_quiet(true);
    HeadlessWorld hw;
    ASSERT_TRUE(hw.load_text(R"({"objects": [
        {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "Canvas", "components": [{"type": "Canvas", "scaleWithScreenSize": false},
                                          {"type": "RectTransform"}], "children": [
          {"name": "Back", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image", "color": [0, 0, 0, 1]}]},
          {"name": "Small", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "anchoredPosition": [40, -40], "sizeDelta": [48, 48]},
            {"type": "Image", "sprite": "pistol"}]},
          {"name": "Large", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "anchoredPosition": [200, -40], "sizeDelta": [480, 480]},
            {"type": "Image", "sprite": "pistol"}]}]}]})"))
        << hw.all_errors();
    ASSERT_TRUE(hw.services.icons().find("pistol")) << "the game's icon file was not read";
    std::string error;
    BackendOptions options;
    options.offscreen = true;
    auto backend = WindowBackend::create(options, &error);
    ASSERT_TRUE(backend) << error;
    ASSERT_TRUE(backend->attach(hw.world));
    hw.step(2);
    const std::string path = std::string(GW_BINARY_DIR) + "/icon_render.png";
    ASSERT_TRUE(backend->screenshot(hw.world, path));
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    struct Case
    {
        const char* name;
        int x, y, size; // PNG rows run top-down, as the icons' top-left corners are placed
    };
    for (const Case& c : {Case{"small", 40, 40, 48}, Case{"large", 200, 40, 480}})
    {
        SCOPED_TRACE(c.name);
        const EdgeMeasure m = measure(pixels, w, c.x, c.y, c.size);
        EXPECT_GT(m.covered, c.size * c.size / 10) << "hardly anything drawn";
        ASSERT_GT(m.crossings, 0);
        // A distance field resolves its edge within about a pixel at any size; a picture
        // stretched from a bitmap smears it over several at the large size.
        EXPECT_LT(float(m.in_between) / float(m.crossings), 1.5f)
            << m.in_between << " pixels in between over " << m.crossings << " edge crossings";
        EXPECT_LT(m.disc_match, 0.6f) << "the icon is drawn as a disc";
    }
    stbi_image_free(pixels);
    std::remove(path.c_str());
}
} // namespace

// A bar filled along its length with a rounded sprite keeps round ends of the sprite's own size,
// however far it is filled, rather than the whole sprite stretched and cut.
#include "headless_world.h"
#include "platform/app/window.h"

#include <gtest/gtest.h>
#include <stb_image.h>

TEST(FilledBar, APillFillsWithRoundEndsOfItsOwnSize)
{
    HeadlessWorld hw;
    // A white bar on a black background, half filled, so that one colour channel is enough to tell
    // filled from empty.
    ASSERT_TRUE(hw.load_text(R"({"objects": [
        {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": "#000000"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
          {"name": "Bar", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "anchoredPosition": [100, -100], "sizeDelta": [400, 40]},
            {"type": "Image", "sprite": "pill", "imageType": "Filled", "fillMethod": "Horizontal",
             "fillAmount": 0.5, "color": [1, 1, 1]}]}]}
    ]})"))
        << hw.all_errors();
    std::string error;
    platform::BackendOptions options;
    // Draws without a visible window; the picture is read back from a file.
    options.offscreen = true;
    auto backend = platform::WindowBackend::create(options, &error);
    ASSERT_TRUE(backend) << error;
    ASSERT_TRUE(backend->attach(hw.world));
    hw.step(2);
    const std::string path = std::string(GW_BINARY_DIR) + "/filled_bar.png";
    ASSERT_TRUE(backend->screenshot(hw.world, path));
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels gives four bytes a pixel whatever the file holds, which the index in
    // `lit` relies on.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    // PNG rows run top-down: the bar covers x 100..500, y 100..140; filled to x 300.
    auto lit = [&](int x, int y) { return pixels[(size_t(y) * size_t(w) + size_t(x)) * 4] > 128; };
    // `x` and `y` are image pixels counted from the top left, and `what` names the rule that the
    // probe stands for.
    struct Probe
    {
        int x, y;
        bool filled;
        const char* what;
    };
    // Take round ends of radius 20, half the bar's height. The left one is centred at (120, 120),
    // so (102, 102) is about 25 away and stays dark. The fill's end is centred at (280, 120),
    // which leaves (298, 102) dark as well; a stretched sprite cut at the middle would be lit
    // there.
    const Probe probes[] = {
        {102, 102, false, "the top-left corner lies outside the round end"},
        {102, 120, true, "the round end reaches the bar's left edge at mid-height"},
        {130, 103, true, "a cap's width in, the bar is full height"},
        {200, 103, true, "the middle is full height"},
        {270, 103, true, "close to the fill's end, still full height"},
        {298, 120, true, "the fill reaches its amount"},
        {298, 102, false, "the fill's end is round too"},
        {310, 120, false, "nothing past the amount"},
    };
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(lit(p.x, p.y), p.filled);
    }
    // The probes use EXPECT, which does not return early, so the picture is freed even when one
    // fails.
    stbi_image_free(pixels);
}

// Small text on screen: every letter of a label a few pixels high still shows, thin strokes (an
// 'l', an 'i') included, wherever along the pixel grid it happens to fall.
#include "headless_world.h"
#include "offscreen.h"
#include "platform/core/log.h"
#include "platform/ui/font.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
using namespace platform;

TEST(SmallTextRender, EveryThinLetterShowsAtNinePixels)
{
    set_log_quiet(true);
    const Font* font = default_font();
    ASSERT_TRUE(font);
    // A row of thin letters: their advances are not whole pixels, so each one meets the pixel
    // grid at another phase.
    const std::string text = "lilililililililililililil";
    constexpr float kSize = 9, kLeft = 40, kTop = 40, kWidth = 600, kHeight = 30;
    HeadlessWorld hw;
    ASSERT_TRUE(hw.load_text(R"({"objects": [
        {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "Canvas", "components": [{"type": "Canvas", "scaleWithScreenSize": false,
                                           "screen_fit": {"min_text_pixels": 0}},
                                          {"type": "RectTransform"}], "children": [
          {"name": "Back", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image", "color": [0, 0, 0, 1]}]},
          {"name": "Label", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "anchoredPosition": [40, -40], "sizeDelta": [600, 30]},
            {"type": "Text", "text": ")" +
                             text +
                             R"(", "fontSize": 9, "alignment": "UpperLeft", "wrap": false}]}]}]})"))
        << hw.all_errors();
    auto backend = attach_offscreen(hw.world);
    ASSERT_TRUE(backend);
    hw.step(2);
    const Bitmap frame = last_frame(*backend, hw.world, "small_text");
    ASSERT_GT(frame.width, 0);

    const std::vector<PlacedGlyph> glyphs =
        layout_text(*font, text, kSize, {0, 0, kWidth, kHeight}, TextAnchor::UpperLeft, false);
    ASSERT_EQ(glyphs.size(), text.size());
    const float bottom = float(frame.height) - kTop - kHeight; // the label's bottom, y up
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        SCOPED_TRACE(std::string("letter ") + std::to_string(i) + " '" + text[i] + "'");
        // The letter's own shape: its box less the distance field's margin, which reaches into
        // the neighbours.
        const float pad = Font::kSdfSpread * kSize / Font::kBaseSize;
        const glm::vec4 r = glyphs[i].rect + glm::vec4(pad, pad, -pad, -pad);
        // The brightest pixel the shape touches, rows counted from the top of the image.
        int brightest = 0;
        const int x0 = int(std::floor(kLeft + r.x)), x1 = int(std::floor(kLeft + r.z));
        const int y0 = frame.height - 1 - int(bottom + r.w),
                  y1 = frame.height - 1 - int(bottom + r.y);
        for (int y = std::max(0, y0); y <= std::min(frame.height - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(frame.width - 1, x1); ++x)
                brightest = std::max<int>(brightest, frame.at(x, y).r);
        // A stroke thinner than a pixel shares its ink between two: half of it still shows.
        EXPECT_GE(brightest, 64) << "the letter has faded out";
    }
}
} // namespace

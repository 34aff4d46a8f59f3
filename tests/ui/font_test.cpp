#include "platform/ui/font.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace platform;

namespace
{
const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void expect_same_font(const Font& a, const Font& b)
{
    EXPECT_EQ(a.line_height(), b.line_height());
    EXPECT_EQ(a.ascent(), b.ascent());
    for (uint32_t cp : {uint32_t('A'), uint32_t('g'), uint32_t(0xE9)})
    {
        SCOPED_TRACE(cp);
        EXPECT_EQ(a.glyph(cp).uv, b.glyph(cp).uv);
        EXPECT_EQ(a.glyph(cp).box, b.glyph(cp).box);
        EXPECT_EQ(a.glyph(cp).advance, b.glyph(cp).advance);
    }
    EXPECT_TRUE(a.atlas()->image.pixels == b.atlas()->image.pixels);
}
} // namespace

// A cached atlas reads back as the one baked; a damaged or stale cache file is baked again and
// replaced, never used.
TEST(FontCache, ReadsBackWhatWasBakedAndRebakesAnythingElse)
{
    std::string folder = ::testing::TempDir() + "/gw_font_cache_" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    set_font_cache_folder("");
    std::unique_ptr<Font> baked = Font::load(kFace, nullptr);
    ASSERT_TRUE(baked);

    set_font_cache_folder(folder);
    const std::string file = folder + "/DejaVuSans.ttf.sdf";
    std::unique_ptr<Font> first = Font::load(kFace, nullptr);
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto whole = std::filesystem::file_size(file);
    std::unique_ptr<Font> cached = Font::load(kFace, nullptr);
    expect_same_font(*baked, *cached);

    struct Damage
    {
        const char* name;
        void (*apply)(const std::string& file);
    };
    const Damage damages[] = {
        {"truncated", [](const std::string& f) { std::filesystem::resize_file(f, 100); }},
        {"longer", [](const std::string& f) { std::ofstream(f, std::ios::app) << "x"; }},
        {"another font's key",
         [](const std::string& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(8);
             io.put('\x5a');
         }},
        {"empty", [](const std::string& f) { std::ofstream(f, std::ios::trunc); }},
    };
    for (const Damage& d : damages)
    {
        SCOPED_TRACE(d.name);
        d.apply(file);
        std::unique_ptr<Font> again = Font::load(kFace, nullptr);
        ASSERT_TRUE(again);
        expect_same_font(*baked, *again);
        EXPECT_EQ(std::filesystem::file_size(file), whole); // written again, whole
    }
    set_font_cache_folder("");
    std::filesystem::remove_all(folder);
}

TEST(TextLayout, WrapsAtWordsBreaksAtNewlinesAndReusesItsBuffers)
{
    const Font* font = default_font();
    ASSERT_TRUE(font);
    const float size = 20, line_h = font->line_height() * size / Font::kBaseSize;
    const float hello = measure_text(*font, "hello", size);
    const glm::vec4 rect{0, 0, hello + 2, 200};
    auto lines_of = [&](const std::vector<PlacedGlyph>& g) {
        int lines = 0;
        float last = 1e9f;
        for (const PlacedGlyph& p : g)
            if (p.rect.y < last - line_h * 0.5f) // a lower baseline: a new line
                ++lines, last = p.rect.y;
        return lines;
    };
    struct Case
    {
        const char* text;
        bool wrap;
        int glyphs, lines;
    };
    const Case cases[] = {
        {"hello world", true, 10, 2},
        {"hello world", false, 10, 1},
        {"hello     world", true, 10, 2}, // the spaces at the break go
        {"a\nb", true, 2, 2},
        {"hello", true, 5, 1},
        {"", true, 0, 0},
    };
    TextLayout reused;
    for (int pass = 0; pass < 2; ++pass) // the second pass lays out over older, longer results
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text);
            layout_text(*font, c.text, size, rect, TextAnchor::UpperRight, c.wrap, reused);
            std::vector<PlacedGlyph> fresh =
                layout_text(*font, c.text, size, rect, TextAnchor::UpperRight, c.wrap);
            ASSERT_EQ(reused.glyphs.size(), fresh.size());
            for (size_t i = 0; i < fresh.size(); ++i)
                EXPECT_EQ(reused.glyphs[i].rect, fresh[i].rect);
            EXPECT_EQ(int(fresh.size()), c.glyphs);
            EXPECT_EQ(lines_of(fresh), c.lines);
        }
    // Right-aligned, a line that wrapped keeps no trailing spaces: both texts land alike.
    auto one = layout_text(*font, "hello world", size, rect, TextAnchor::UpperRight, true);
    auto spaced = layout_text(*font, "hello     world", size, rect, TextAnchor::UpperRight, true);
    ASSERT_EQ(one.size(), spaced.size());
    for (size_t i = 0; i < one.size(); ++i)
        EXPECT_EQ(one[i].rect, spaced[i].rect) << i;
}

// A label keeps its own size where it fits, is raised to the smallest readable size, shrinks to
// fit its box but never below that size, and says when even that size overflows.
TEST(TextFit, RaisesToTheMinimumShrinksToFitAndSaysWhenItCannot)
{
    const Font* font = default_font();
    ASSERT_TRUE(font);
    const float word = measure_text(*font, "readable", 20); // one word, 20 units high
    const float line = font->line_height() * 20 / Font::kBaseSize;
    struct Case
    {
        const char* name;
        float size, min_size;
        glm::vec2 box;
        float lo, hi; // the size given
        bool fits;
    };
    const Case cases[] = {
        {"fits as it is", 20, 10, {word + 4, line}, 20, 20, true},
        {"raised to the minimum", 6, 20, {word + 4, line}, 20, 20, true},
        {"shrunk to the width", 20, 10, {word / 2, line}, 9.8f, 10.1f, true},
        {"shrunk no further than the minimum", 20, 15, {word / 2, line}, 15, 15, false},
        {"a box too low for a line", 20, 10, {word * 4, line * 0.3f}, 10, 10, false},
    };
    TextLayout scratch;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TextFit fit = fit_text(*font, "readable", c.size, c.min_size, c.box, true, scratch);
        EXPECT_GE(fit.size, c.lo);
        EXPECT_LE(fit.size, c.hi);
        EXPECT_EQ(fit.fits, c.fits);
    }
    // Wrapping text fits a narrow box on more lines before it shrinks.
    const TextFit wrapped =
        fit_text(*font, "readable readable", 20, 10, {word + 4, line * 2}, true, scratch);
    EXPECT_EQ(wrapped.size, 20);
    EXPECT_TRUE(wrapped.fits);
}

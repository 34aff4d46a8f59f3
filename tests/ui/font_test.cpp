#include "platform/ui/font.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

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
    std::string folder = ::testing::TempDir() + "/gw_font_cache";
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

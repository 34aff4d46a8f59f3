// The icon file: every icon the game's screens name is there, shapes bake to distance fields that
// are inside where the shape is, and a bad shape is refused with the icon and field named.
#include "platform/ui/icons.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace platform;

namespace
{
// The field's value at a point of the layer's unit square, 0..1 (0.5 on the edge).
float field_at(IconSet& set, const IconLayer& layer, glm::vec2 p)
{
    const Bitmap& image = set.atlas()->image;
    // The layer's uv gives its place in the atlas as fractions, so the point is mapped into that
    // rectangle here and only scaled to pixels when the image is read.
    const float u = layer.uv.x + (layer.uv.z - layer.uv.x) * p.x;
    const float v = layer.uv.w + (layer.uv.y - layer.uv.w) * p.y; // v runs down the atlas
    // Truncation picks a single pixel with no blending, and its alpha byte is the field: 255 reads
    // as 1 and 128 as just over 0.5. Points on the far border of the square are best avoided, as
    // rounding can then land on a pixel outside the layer.
    return float(image.at(int(u * float(image.width)), int(v * float(image.height))).a) / 255;
}

TEST(Icons, TheGamesIconsAreAllInItsFile)
{
    IconSet set;
    std::string error;
    ASSERT_TRUE(set.load(GW_SOURCE_DIR "/assets/icons.json", error)) << error;
    // Guns, FL powers, the card pictures of the powers, coins and locks.
    for (const char* name : {"pistol", "machine_gun", "flame", "ice", "dodge", "fl_bomb", "bash",
                             "bomb", "sticky_bomb", "shield", "drone", "coin", "lock"})
    {
        SCOPED_TRACE(name);
        const Icon* icon = set.find(name);
        ASSERT_TRUE(icon);
        EXPECT_FALSE(icon->layers.empty());
    }
    // An Image can name this sprite, so finding it here would mean that sprite names and icon
    // names had been mixed.
    EXPECT_FALSE(set.find("rounded")) << "sprites are not icons";
}

TEST(Icons, ShapesBakeToFieldsInsideWhereTheShapeIs)
{
    IconSet set;
    std::string error;
    ASSERT_TRUE(set.load_text(R"({
      "ring": [{"shapes": [{"circle": [0.5, 0.5, 0.4], "stroke": 0.1}]}],
      "notched": [{"color": "#ff0000", "shapes": [
        {"box": [0.5, 0.5, 0.8, 0.8], "round": 0.1},
        {"circle": [0.9, 0.9, 0.3], "cut": true}]}],
      "strokes": [{"shapes": [
        {"line": [[0.1, 0.1], [0.9, 0.1], [0.9, 0.9]], "width": 0.1},
        {"arc": [0.5, 0.5, 0.3, 90, 270], "width": 0.1},
        {"polygon": [[0.4, 0.4], [0.6, 0.4], [0.5, 0.6]]}]}]})",
                              "test.json", error))
        << error;
    struct Case
    {
        const char* icon;
        glm::vec2 at;
        bool inside;
    };
    // Points are chosen from the geometry. The ring's line runs 0.4 from its centre, so (0.9, 0.5)
    // is on it and the centre is a hole. (0.85, 0.85) is in the box, which ends at 0.9, but only
    // 0.07 from the centre of the cut circle. The arc covers the left half alone: (0.2, 0.5) lies
    // at 180 degrees, while (0.75, 0.3) is near the same circle on the side left open.
    const Case cases[] = {{"ring", {0.9f, 0.5f}, true},     {"ring", {0.5f, 0.5f}, false},
                          {"notched", {0.2f, 0.2f}, true},  {"notched", {0.85f, 0.85f}, false},
                          {"strokes", {0.5f, 0.1f}, true},  {"strokes", {0.9f, 0.5f}, true},
                          {"strokes", {0.2f, 0.5f}, true},  {"strokes", {0.8f, 0.5f}, false},
                          {"strokes", {0.5f, 0.45f}, true}, {"strokes", {0.75f, 0.3f}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.icon << " at " << c.at.x << "," << c.at.y);
        // The thresholds leave a band around 0.5, so a point that falls on or close to an edge
        // fails as inside and as outside alike.
        const float f = field_at(set, set.find(c.icon)->layers[0], c.at);
        if (c.inside)
            EXPECT_GT(f, 0.6f);
        else
            EXPECT_LT(f, 0.4f);
    }
    // Six hex digits give no alpha, and the layer is then opaque. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(set.find("notched")->layers[0].color, (Color{1, 0, 0, 1}));
}

TEST(Icons, ABadShapeIsRefusedWithItsIconAndField)
{
    // Each pair is a file's text and a part of the error it must give. The case with a good "b"
    // beside an empty "a" shows that one bad icon refuses the whole file.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"a": [{"shapes": [{"circle": [0.5, 0.5]}]}]})", "a[0].shapes[0].circle"},
        {R"({"a": [{"shapes": [{"circle": [0.5, 0.5, -1]}]}]})", "a[0].shapes[0].circle"},
        {R"({"a": [{"shapes": [{"line": [[0, 0], [1, 1]]}]}]})", "a[0].shapes[0].width"},
        {R"({"a": [{"shapes": [{"star": [0.5]}]}]})", "a[0].shapes[0]: no shape"},
        {R"({"a": [{"shapes": [{"box": [0, 0, 1, 1], "circle": [0, 0, 1]}]}]})", "a[0].shapes[0]"},
        {R"({"a": [{"shapes": [{"polygon": [[0, 0], [1, 1]]}]}]})", "polygon"},
        {R"({"a": [{"shapes": [{"circle": [0.5, 0.5, 0.1], "cut": true}]}]})", "cut"},
        {R"({"a": [{"colour": "#fff", "shapes": []}]})", "a[0].colour: unknown field"},
        {R"({"a": [{"color": "#zzzzzz", "shapes": [{"circle": [0, 0, 1]}]}]})", "a[0].color"},
        {R"({"b": [{"shapes": [{"circle": [0, 0, 1]}]}], "a": []})", "a: expected a list"},
        {R"({"a": [)", "icons.json"}};
    for (auto [text, named] : cases)
    {
        SCOPED_TRACE(text);
        IconSet set;
        std::string error;
        // A good file goes in first, into a set made new for this case, so there is something a
        // refused load could destroy.
        ASSERT_TRUE(set.load_text(R"({"kept": [{"shapes": [{"circle": [0, 0, 1]}]}]})",
                                  "icons.json", error));
        EXPECT_FALSE(set.load_text(text, "icons.json", error));
        EXPECT_NE(error.find(named), std::string::npos) << error;
        // Searching backwards from position 0 can only match at the start, so this asks that the
        // error begins with the file's name.
        EXPECT_EQ(error.rfind("icons.json", 0), 0u) << error;
        EXPECT_TRUE(set.find("kept")) << "a refused file leaves the set as it was";
    }
}
} // namespace

namespace
{
// A cached atlas reads back as the one baked; one baked from other icons, or damaged, is baked
// again and replaced, never used.
TEST(Icons, ACachedAtlasIsReadBackOnlyWhenItWasBakedFromTheseIcons)
{
    // The process id keeps test runs that go on side by side out of each other's cache.
    const std::string folder =
        ::testing::TempDir() + "/gw_icon_cache_" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    const std::string ring = R"({"a": [{"shapes": [{"circle": [0.5, 0.5, 0.4], "stroke": 0.1}]}]})";
    const std::string disc = R"({"a": [{"shapes": [{"circle": [0.5, 0.5, 0.4]}]}]})";
    std::string cache_folder;
    // Captures the folder by reference, so setting cache_folder later changes what the next call
    // uses. Each call has its own IconSet, so equal pixels cannot come from a set that was still
    // loaded, and the pixels are returned as a copy that outlives it.
    auto baked = [&cache_folder](const std::string& text) {
        IconSet set;
        set.set_cache_folder(cache_folder);
        std::string error;
        EXPECT_TRUE(set.load_text(text, "icons.json", error)) << error;
        return set.atlas()->image.pixels;
    };
    const auto ring_pixels = baked(ring), disc_pixels = baked(disc);
    // The two icons differ only by the stroke. If their fields were equal, the comparisons below
    // could not tell a wrong cache from a right one.
    ASSERT_NE(ring_pixels, disc_pixels);

    cache_folder = folder;
    EXPECT_EQ(baked(ring), ring_pixels);
    const std::string file = folder + "/icons.sdf";
    ASSERT_TRUE(std::filesystem::exists(file));
    {
        // A mark in the cached field shows that the next bake read the file.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // The last byte of the file is also the last byte of the pixels, which the check for 77
        // below relies on. The stream closes with its block, so the byte is written out before the
        // next bake opens the file.
        f.seekp(-1, std::ios::end);
        f.put(char(77));
    }
    const auto read_back = baked(ring);
    EXPECT_NE(read_back, ring_pixels) << "the cache was not read";
    EXPECT_EQ(read_back.back(), 77);
    // The file was made for the ring, so using it here would return the ring's pixels, mark
    // included.
    EXPECT_EQ(baked(disc), disc_pixels) << "other icons: baked again";
    std::filesystem::resize_file(file, 100);
    EXPECT_EQ(baked(disc), disc_pixels) << "a damaged cache is baked again";
    // The cut left exactly 100 bytes, so a larger file must have been written since.
    EXPECT_GT(std::filesystem::file_size(file), 100u) << "and replaced";
    std::filesystem::remove_all(folder);
}
} // namespace

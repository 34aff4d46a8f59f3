// The end screen's unlock row laid out from the run scene itself: each "UNLOCKED!" line, as wide as
// the font draws it, keeps clear of the picture beside it, at the design size and on a narrow
// window.
#include "platform/core/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/interface.h"
#include "run_scene_world.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// An upright rectangle in screen coordinates, with lo holding the smaller x and y and hi the
// larger. The test compares the glyphs' box with the picture's box, both taken after layout.
struct Box
{
    platform::vec2 lo, hi;
};

Box screen_box(const platform::Object& o)
{
    // Taking the smallest and largest of all four corners makes the result independent of the
    // order they come in.
    const platform::vec2* c = o.get_component<platform::RectTransform>()->screen_corners();
    Box b{c[0], c[0]};
    for (int i = 1; i < 4; ++i)
    {
        b.lo = glm::min(b.lo, c[i]);
        b.hi = glm::max(b.hi, c[i]);
    }
    return b;
}

// The part of a centred label's rectangle its glyphs cover across (the font's own measure).
Box ink_box(const platform::Object& o)
{
    Box b = screen_box(o);
    const platform::Text& t = *o.get_component<platform::Text>();
    const platform::Font* font = platform::default_font(t.bold);
    // Screen units per layout unit, since the font measures in the label's own units. A rectangle
    // 200 wide that covers 125 on screen gives 0.625, so text measuring 160 covers 100.
    const float scale =
        (b.hi.x - b.lo.x) / o.get_component<platform::RectTransform>()->rect_size().x;
    const float w = platform::measure_text(*font, t.text, t.fontSize) * scale;
    const float mid = (b.lo.x + b.hi.x) / 2;
    return {{mid - w / 2, b.lo.y}, {mid + w / 2, b.hi.y}};
}

bool overlap(const Box& a, const Box& b)
{
    // The comparisons are strict, so boxes that only share an edge do not overlap: one ending at x
    // 100 and one starting at 100 are clear.
    return a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y && b.lo.y < a.hi.y;
}
} // namespace

TEST(EndScreen, UnlockLinesKeepClearOfTheirPictures)
{
    RunSceneWorld run("end_screen_layout");
    ASSERT_EQ(run.error, "");
    platform::World& world = run.world;
    platform::Object* canvas = world.find("Canvas");
    ASSERT_NE(canvas, nullptr);
    platform::Object* card = canvas->find_child("GameOverPanel")->find_child("Card");
    platform::Object* reward = card->find_child("Reward");
    ASSERT_NE(reward, nullptr);
    // The walk goes up through every parent, so no inactive ancestor keeps the row hidden.
    for (platform::Object* o = reward; o; o = o->parent())
        o->set_active(true);
    const std::pair<const char*, const char*> pairs[] = {
        {"WeaponUnlocked0", "WeaponPreview0"}, {"WeaponUnlocked1", "WeaponPreview1"},
        {"WeaponUnlocked2", "WeaponPreview2"}, {"WeaponUnlocked3", "WeaponPreview3"},
        {"PowerUnlocked0", "PowerPreview0"},   {"PowerUnlocked1", "PowerPreview1"},
        {"PowerUnlocked2", "PowerPreview2"}};
    for (auto [line, picture] : pairs)
    {
        // All seven pairs are shown together, the fullest the row can be here.
        reward->find_child(line)->set_active(true);
        reward->find_child(picture)->set_active(true);
    }
    // Both sizes are 16:9; the second is the first scaled by 0.625.
    for (platform::vec2 screen : {platform::vec2(1280, 720), platform::vec2(800, 450)})
    {
        world.services().screen().width = int(screen.x);
        world.services().screen().height = int(screen.y);
        // This must follow the size change, or the corners read below would still belong to the
        // previous size. Its result is not needed.
        platform::point_over_interface(world, {0, 0}); // lays the interface out
        for (auto [line, picture] : pairs)
        {
            SCOPED_TRACE(testing::Message() << line << " at " << screen.x << "x" << screen.y);
            const Box text = ink_box(*reward->find_child(line));
            const Box pic = screen_box(*reward->find_child(picture));
            EXPECT_FALSE(overlap(text, pic)) << "text " << text.lo.x << ".." << text.hi.x
                                             << ", picture " << pic.lo.x << ".." << pic.hi.x;
            // Text wider than its rectangle spreads both ways from the middle, so it can pass the
            // card's left edge even when the rectangle does not.
            const Box card_box = screen_box(*card);
            EXPECT_GE(text.lo.x, card_box.lo.x) << "the line runs off the card";
        }
    }
}

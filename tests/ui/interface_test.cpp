/*
 * Builds small interfaces from JSON in a headless world and checks where they are laid out, what a
 * point on the screen hits, and which button a pointer, a script or a pad presses. A layout run
 * turns anchors, pivots and canvas scale into screen corners, and the hit test must agree with
 * those corners. Input is set on the world and takes effect when the world is stepped, so a press
 * and its release are given separate steps. Clicks end in operations of ClickTarget, found by name
 * from the JSON, and its two fields are what the tests read back. Faulty button data and failed
 * script clicks are looked for in the world's fault list.
 */
#include "headless_world.h"
#include "platform/app/script.h"
#include "platform/app/window.h"
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/interface.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace
{
using namespace platform;

// Counts the clicks its operations receive.
class ClickTarget final : public Component
{
public:
    int plays = 0;
    // No button in these tests passes -1, so it stands for "ChooseLevel was not called".
    int last_level = -1;
    void Play() { ++plays; }
    void ChooseLevel(int level) { last_level = level; }
};
} // namespace

// The operations listed here can be named as "method" in a button's onClick. A name left out of
// the list, such as the "Jump" used further down, is reported as an unknown operation.
GW_COMPONENT(ClickTarget)
{
    GW_OP(Play);
    GW_OP(ChooseLevel);
}

// Kept out of the unnamed namespace so that another source file can call it. The type has to be
// registered before a test loads JSON that names ClickTarget.
void register_interface_test_types()
{
    GW_REGISTER(ClickTarget);
}

namespace
{
// A 1280 x 720 reference canvas (the screen is the same size, so canvas units are pixels):
// Play (200 x 80 at the centre) with a Level button half under it, a Cover panel over the Play
// button's right half that is not a pointer target, and a Blocker that is.
const char* kMenu = R"({"objects": [
  {"name": "Manager", "id": "manager", "components": [{"type": "ClickTarget"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Level", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -60], "sizeDelta": [200, 80]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "#manager/ClickTarget", "method": "ChooseLevel",
                                     "argument": "Int", "intArgument": 3}]}]},
    {"name": "Play", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 80]},
      {"type": "Image", "sprite": "rounded", "imageType": "Sliced"},
      {"type": "Button", "onClick": [{"target": "#manager/ClickTarget", "method": "Play"}]}],
     "children": [{"name": "Label", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
       {"type": "Text", "text": "PLAY"}]}]},
    {"name": "Cover", "components": [
      {"type": "RectTransform", "anchoredPosition": [100, 0], "sizeDelta": [100, 200]},
      {"type": "Image", "color": [0, 0, 0, 0.3], "raycastTarget": false}]},
    {"name": "Popup", "components": [{"type": "Canvas"}, {"type": "RectTransform", "sizeDelta": [0, 0]}],
     "children": [{"name": "PopupIcon", "components": [
       {"type": "RectTransform", "anchoredPosition": [-500, 250], "sizeDelta": [40, 40]}, {"type": "Image"}]}]},
    {"name": "Blocker", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [0, 0], "sizeDelta": [50, 50]},
      {"type": "Image"}]}
  ]}]})";

// The fixture gives each test its own freshly loaded menu, so buttons switched off or hidden in
// one test are back in the next.
struct Menu : testing::Test
{
    HeadlessWorld hw;
    // Points into the world, which owns the component, so it is good only as long as hw is.
    ClickTarget* target = nullptr;
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test body be skipped, so the tests can use target
        // without checking it.
        ASSERT_TRUE(hw.load_text(kMenu)) << hw.all_errors();
        target = hw.world.find("Manager")->get_component<ClickTarget>();
        // The result is not needed here: the call is made so that the world has its
        // InterfaceEvents before the first step.
        hw.world.subsystem<InterfaceEvents>();
    }
    // Gives the names hit at a point in screen pixels, topmost first. The y axis runs up from the
    // bottom of the screen: the Blocker, anchored at (0, 0), is hit at (10, 10).
    std::vector<std::string> names_at(vec2 p)
    {
        std::vector<Object*> hits;
        raycast_interface(hw.world, p, hits);
        std::vector<std::string> names;
        for (Object* o : hits)
            names.push_back(o->name);
        return names;
    }
    // A full click at one point. The step between press and release lets the world see the button
    // go down before it comes up.
    void tap(vec2 p)
    {
        hw.world.input().press_pointer(p);
        hw.step();
        hw.world.input().release_pointer(p);
        hw.step();
    }
};

using Names = std::vector<std::string>;

TEST_F(Menu, HitTestsListTargetsTopmostFirst)
{
    // Play's centre: its label lies on top of it (and a press there still reaches Play).
    EXPECT_EQ(names_at({640, 360}), (Names{"Label", "Play"}));
    // Where Play overlaps Level: Play is drawn later, so it is on top.
    EXPECT_EQ(names_at({600, 330}), (Names{"Label", "Play", "Level"}));
    // Under the cover (not a target) Play is still hit.
    EXPECT_EQ(names_at({720, 360}), (Names{"Label", "Play"}));
    // The sizes put Play at 540 to 740 across and 320 to 400 up, and Level at the same width from
    // 260 to 340. They overlap only between 320 and 340, which is why the tests use y = 330 for
    // both and y = 290 for Level alone.
    EXPECT_EQ(names_at({10, 10}), Names{"Blocker"});
    // The centre (640, 360) moved by (-500, 250) is (140, 610). The Popup canvas has no size added
    // of its own, so its children are placed about the same centre.
    EXPECT_EQ(names_at({140, 610}), Names{"PopupIcon"}); // inside a nested canvas
    EXPECT_TRUE(names_at({1000, 600}).empty());
    EXPECT_FALSE(point_over_interface(hw.world, {1000, 600}));
    EXPECT_TRUE(point_over_interface(hw.world, {10, 10}));

    // Inactive objects and disabled targets drop out.
    hw.world.find("Label")->get_component<Text>()->raycastTarget = false;
    // Only the label dropped out: turning off one graphic's raycastTarget leaves its parent a
    // target.
    EXPECT_EQ(names_at({640, 360}), Names{"Play"});
    hw.world.find("Play")->set_active(false);
    // Hiding Play takes its label with it, and what lay beneath becomes the first hit.
    EXPECT_EQ(names_at({600, 330}), Names{"Level"});
    // Level still has its Button, but without an Image that takes rays nothing is left for the
    // point to hit.
    hw.world.find("Level")->get_component<Image>()->raycastTarget = false;
    EXPECT_TRUE(names_at({600, 330}).empty());
}

TEST_F(Menu, PointerClicksTheTopmostButtonOnly)
{
    tap({600, 330}); // over both: Play takes it
    EXPECT_EQ(target->plays, 1);
    // Level lies under the same point, so this shows that the click stops at the topmost button.
    EXPECT_EQ(target->last_level, -1);
    tap({640, 290}); // Level alone
    EXPECT_EQ(target->last_level, 3);

    // Press on Play, release elsewhere: no click.
    hw.world.input().press_pointer({640, 360});
    // Without this step the press and release would fall into one frame, and the test would no
    // longer show a button that is held down and then left.
    hw.step();
    hw.world.input().release_pointer({1000, 600});
    hw.step();
    EXPECT_EQ(target->plays, 1);
}

TEST_F(Menu, ButtonThatIsNotInteractableIgnoresClicks)
{
    Button* play = hw.world.find("Play")->get_component<Button>();
    play->interactable = false;
    tap({640, 360});
    EXPECT_EQ(target->plays, 0);
    // The refusal is in the button itself and not only in the pointer's path to it: a direct call
    // reports that nothing was clicked.
    EXPECT_FALSE(play->click());
    EXPECT_EQ(play->state_color(), play->disabledColor); // the dimmed look
    play->interactable = true;
    tap({640, 360});
    EXPECT_EQ(target->plays, 1);
}

TEST_F(Menu, ScriptedClickPressesTheNamedButtonThroughTheHitTest)
{
    install_window_backends();
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.load_text(R"({"steps": [
        {"frame": 2, "click": "Play"}, {"frame": 4, "click": "Blocker"},
        {"frame": 6, "click": "Nowhere"}]})",
                                 "clicks.json", error))
        << error;
    // The hook runs the script's due steps before the world reads its input, so a scripted click
    // goes in as a pointer press would. It holds script by reference, which must therefore live
    // for as long as the world is stepped.
    hw.world.before_input_sample = [&] { script.apply_due(hw.world); };
    hw.step(4);
    EXPECT_EQ(target->plays, 1);
    // A covered button is not pressed: Level's centre lies under Play, which takes the click.
    hw.world.find("Play")->get_component<Button>()->interactable = false;
    ASSERT_TRUE(click_interface_object(hw.world, "Level", error)) << error;
    hw.step();
    EXPECT_EQ(target->last_level, -1);
    // With the steps above this makes nine frames, well past frame 6, so the click on the missing
    // object has come due.
    hw.step(4);
    bool reported = false;
    // Both words must be in the same fault: a name in one and "not found" in another would not
    // count.
    for (const Fault& f : hw.world.faults())
        reported |= f.text.find("Nowhere") != std::string::npos &&
                    f.text.find("not found") != std::string::npos;
    EXPECT_TRUE(reported);
}

// A list kept across frames has room for the panels not shown yet: opening them mid-run does
// not send it to the heap.
TEST_F(Menu, LayoutListsKeepRoomForPanelsShownLater)
{
    // The pointers are collected while the panels are still active, and serve for hiding and
    // showing them.
    std::vector<Object*> panels;
    for (const char* name : {"Level", "Play", "Cover"})
        panels.push_back(hw.world.find(name));
    for (Object* o : panels)
        o->set_active(false);
    std::vector<InterfaceElement> elements;
    // The first run sees the world with the panels hidden, and still has to reserve space for
    // them.
    InterfaceLayout::run(hw.world, {1280, 720}, elements);
    const size_t hidden = elements.size();
    // A vector keeps its data address until it allocates a new block, so the address serves as the
    // sign of an allocation.
    const InterfaceElement* room = elements.data();
    for (Object* o : panels)
        o->set_active(true);
    InterfaceLayout::run(hw.world, {1280, 720}, elements);
    // Four graphics come back, Level, Play, Play's label and Cover, so the list must grow by more
    // than three for the address check to mean anything.
    EXPECT_GT(elements.size(), hidden + 3);
    EXPECT_EQ(elements.data(), room);
}

TEST(InterfaceLayout, AnchorsPivotScaleAndMovedTransforms)
{
    HeadlessWorld hw;
    ASSERT_TRUE(hw.load_text(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [640, 360]},
                                        {"type": "RectTransform"}], "children": [
        {"name": "Corner", "components": [
          {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
           "anchoredPosition": [-10, -10], "sizeDelta": [100, 50]}, {"type": "Image"}]},
        {"name": "Bar", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
           "sizeDelta": [-20, 30]}, {"type": "Image"}]}]}]})"))
        << hw.all_errors();
    std::vector<InterfaceElement> elements;
    InterfaceLayout::run(hw.world, {1280, 720}, elements); // twice the reference: scale 2
    auto* corner = hw.world.find("Corner")->get_component<RectTransform>();
    auto* bar = hw.world.find("Bar")->get_component<RectTransform>();
    // Corner 0 is the lower left and corner 2 the upper right. The canvas is 640 x 360 units, so
    // the upper right lies at (630, 350) after the offset of -10, and scale 2 makes that (1260,
    // 700). The size of 100 x 50 units puts corner 0 at (1060, 600).
    EXPECT_EQ(corner->screen_corners()[2], vec2(1260, 700));
    EXPECT_EQ(corner->screen_corners()[0], vec2(1060, 600));
    // Stretched between its anchors, the bar takes the canvas width plus its sizeDelta, 640 - 20 =
    // 620. It stays in canvas units, while the corners below are in pixels.
    EXPECT_EQ(bar->rect_size(), vec2(620, 30));
    EXPECT_EQ(bar->screen_corners()[0], vec2(20, 0));
    EXPECT_EQ(bar->screen_corners()[2], vec2(1260, 60));

    // Moving the object in pixels (the aim marker does this) moves the rectangle and sticks.
    hw.world.find("Corner")->transform().set_position({640, 360, 0});
    InterfaceLayout::run(hw.world, {1280, 720}, elements);
    // The second run matters: a layout that went back to anchoredPosition would pass after one run
    // and lose the move on the next.
    InterfaceLayout::run(hw.world, {1280, 720}, elements);
    // The pivot is the upper right corner, so that corner lands on the position given.
    EXPECT_EQ(corner->screen_corners()[2], vec2(640, 360));
}

// Insets of a notched screen: the canvas shrinks into what is left, edge anchors follow the safe
// edges, and the hit test finds the buttons where they are drawn.
TEST(InterfaceLayout, ScreenCanvasKeepsToTheSafeArea)
{
    HeadlessWorld hw;
    ASSERT_TRUE(hw.load_text(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "shrinkToFit": true},
                                        {"type": "RectTransform"}], "children": [
        {"name": "TopRight", "components": [
          {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
           "sizeDelta": [100, 50]}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "BottomLeft", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "sizeDelta": [100, 50]}, {"type": "Image"}, {"type": "Button"}]}]}]})"))
        << hw.all_errors();
    struct Case
    {
        int left, bottom, right, top;
        vec2 top_right, bottom_left;
    };
    // A 1280 x 720 reference on a 1280 x 720 screen. With 80 + 40 taken from the width the safe
    // area is 1160 wide: scale 1160 / 1280 shrinks the 100 x 50 buttons.
    const float k = 1160.0f / 1280;
    // In the second case the safe area runs from 80 to 1280 - 40 = 1240 across and from 30 to 720
    // - 20 = 700 up. Each button has its pivot in the corner it is anchored to, so those corners
    // are the expected points.
    const Case cases[] = {{0, 0, 0, 0, {1280, 720}, {0, 0}},
                          {80, 30, 40, 20, {1240, 700}, {80, 30}},
                          {2000, 0, 0, 0, {1280, 720}, {0, 0}}}; // nothing left: ignored
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.left);
        Screen& screen = hw.services.screen();
        // The insets are pixels taken from each side. They are set before the layout runs, since
        // that is when they are read.
        screen.safe_left = c.left;
        screen.safe_bottom = c.bottom;
        screen.safe_right = c.right;
        screen.safe_top = c.top;
        std::vector<InterfaceElement> elements;
        InterfaceLayout::run(hw.world, {1280, 720}, elements);
        auto* tr = hw.world.find("TopRight")->get_component<RectTransform>();
        auto* bl = hw.world.find("BottomLeft")->get_component<RectTransform>();
        EXPECT_NEAR(tr->screen_corners()[2].x, c.top_right.x, 1e-3);
        EXPECT_NEAR(tr->screen_corners()[2].y, c.top_right.y, 1e-3);
        EXPECT_NEAR(bl->screen_corners()[0].x, c.bottom_left.x, 1e-3);
        EXPECT_NEAR(bl->screen_corners()[0].y, c.bottom_left.y, 1e-3);
        if (c.left == 80)
        {
            EXPECT_NEAR(tr->screen_corners()[2].x - tr->screen_corners()[0].x, 100 * k, 1e-3);
        }
        for (Object* o : {&tr->object(), &bl->object()})
        {
            std::vector<Object*> hits;
            // The hit test is asked at the centre the layout worked out, so it fails if the two
            // disagree about the insets or the scale.
            raycast_interface(hw.world, o->get_component<RectTransform>()->screen_center(), hits);
            ASSERT_FALSE(hits.empty());
            EXPECT_EQ(hits.front(), o);
        }
    }
}

TEST(ImageFill, AmountIsClampedToZeroOne)
{
    HeadlessWorld hw;
    Image* image = hw.world.create_object("Bar").add_component<Image>();
    // Each pair is the value given and the value read. Both routes are checked: a direct write is
    // clamped when fill_amount() reads it, and set_fill_amount() already clamps what it stores.
    constexpr std::pair<float, float> cases[] = {
        {-0.5f, 0}, {0, 0}, {0.25f, 0.25f}, {1, 1}, {7, 1}};
    for (auto [set, read] : cases)
    {
        SCOPED_TRACE(set);
        image->fillAmount = set; // written directly, as gameplay does
        EXPECT_FLOAT_EQ(image->fill_amount(), read);
        image->set_fill_amount(set);
        EXPECT_FLOAT_EQ(image->fillAmount, read);
    }
    // Comparisons with NaN are false, so a clamp made of two comparisons could let it through. It
    // must read as an empty bar.
    image->fillAmount = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(image->fill_amount(), 0);
}

// Loading succeeds although both entries are wrong: mistakes in onClick become faults of the world
// and do not refuse the scene.
TEST(ButtonData, UnknownOperationOrWrongArgumentIsReported)
{
    HeadlessWorld hw;
    ASSERT_TRUE(hw.load_text(R"({"objects": [
      {"name": "Manager", "id": "m", "components": [{"type": "ClickTarget"}]},
      {"name": "B", "components": [{"type": "Button", "onClick": [
        {"target": "#m/ClickTarget", "method": "Jump"},
        {"target": "#m/ClickTarget", "method": "ChooseLevel"}]}]}]})"))
        << hw.all_errors();
    std::string all;
    for (const Fault& f : hw.world.faults())
        all += f.text + "\n";
    EXPECT_NE(all.find("unknown operation \"Jump\""), std::string::npos) << all;
    // The fault names the entry by its index, counted from 0. The second entry names a real
    // operation, but ChooseLevel takes an int and none is given.
    EXPECT_NE(all.find("onClick[1]"), std::string::npos) << all;
    EXPECT_NE(all.find("argument"), std::string::npos) << all;
}
} // namespace

namespace
{
TEST(InterfaceLayout, WorldSpaceCanvasFacesTheCameraAndProjects)
{
    HeadlessWorld hw;
    ASSERT_TRUE(hw.load_text(R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 10, -10], "rotation": [45, 0, 0]},
       "components": [{"type": "Camera"}]},
      {"name": "Car", "transform": {"position": [3, 0, 10]}, "children": [
        {"name": "HealthBar", "transform": {"position": [0, 2, 0], "scale": [0.01, 0.01, 0.01]},
         "components": [{"type": "Canvas", "renderMode": "WorldSpace"},
                        {"type": "RectTransform", "sizeDelta": [200, 30]}],
         "children": [{"name": "Fill", "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "Image", "imageType": "Filled", "fillAmount": 0.5}]}]}]}]})"))
        << hw.all_errors();
    std::vector<InterfaceElement> elements;
    InterfaceLayout::run(hw.world, {1280, 720}, elements);
    // Only the Fill image makes an element: the canvas object has no graphic of its own.
    ASSERT_EQ(elements.size(), 1u);
    Object* bar = hw.world.find("HealthBar");
    Camera* cam = Camera::main(hw.world);
    // The scene gives the bar no rotation, so the layout itself must have turned it to match the
    // camera.
    EXPECT_LT(angle_between(bar->transform().rotation(), cam->transform().rotation()), 0.01f);
    // The car's position (3, 0, 10) plus the bar's offset (0, 2, 0). Fill covers the whole bar, so
    // its centre should project to the same place.
    vec3 expected = cam->world_to_screen_point({3, 2, 10});
    vec2 centre = elements[0].rect->screen_center();
    EXPECT_NEAR(centre.x, expected.x, 0.5f);
    EXPECT_NEAR(centre.y, expected.y, 0.5f);
    // 2 world units across at about 14 units away: some tens of pixels, not thousands.
    float width =
        glm::length(elements[0].rect->screen_corners()[1] - elements[0].rect->screen_corners()[0]);
    EXPECT_GT(width, 40);
    EXPECT_LT(width, 200);
}

// A bar that asks to keep to the screen: close to the camera it is drawn no wider than its share
// of the screen, about its pivot, and near the edge it is pushed back whole onto the screen; one
// whose place is off the screen stays off it.
TEST(InterfaceLayout, WorldSpaceCanvasCloseToTheCameraKeepsItsSizeAndTheScreen)
{
    HeadlessWorld hw;
    ASSERT_TRUE(hw.load_text(R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "HealthBar", "transform": {"position": [0, 0, 2], "scale": [0.01, 0.01, 0.01]},
       "components": [{"type": "Canvas", "renderMode": "WorldSpace",
                       "screen_fit": {"max_screen_share": 0.25, "keep_on_screen": true}},
                      {"type": "RectTransform", "sizeDelta": [200, 30]}],
       "children": [{"name": "Count", "components": [
         {"type": "RectTransform", "anchoredPosition": [0, 30], "sizeDelta": [200, 40]},
         {"type": "Text", "text": "120"}]}]}]})"))
        << hw.all_errors();
    Object* bar = hw.world.find("HealthBar");
    const auto* rect = bar->get_component<RectTransform>();
    const auto* count = hw.world.find("Count")->get_component<RectTransform>();
    std::vector<InterfaceElement> elements;
    struct Case
    {
        const char* name;
        vec3 position;
        bool on_screen;
    };
    // At 2 m the 60° view reaches 1.15 m up and down and 2.05 m to each side.
    for (const Case& c :
         {Case{"in the middle", {0, 0, 2}, true}, Case{"at the right edge", {2, 0, 2}, true},
          Case{"hanging below the bottom", {0, -1.1f, 2}, true},
          Case{"its place below the screen", {0, -1.6f, 2}, false}})
    {
        SCOPED_TRACE(c.name);
        bar->transform().set_position(c.position);
        InterfaceLayout::run(hw.world, {1280, 720}, elements);
        ASSERT_EQ(elements.size(), 1u);
        const vec2* bc = rect->screen_corners();
        // The share is taken of 720 and not of 1280, which gives 180 pixels. At 2 m the view is
        // about 2.31 m high, so the bar's 200 units at 0.01, 2 m in all, would otherwise be about
        // 620 pixels wide.
        EXPECT_NEAR(glm::length(bc[1] - bc[0]), 0.25f * 720, 0.5f) << "capped to its share";
        // The one element is the label, also 200 units wide. Capped, a unit is 180 / 200 = 0.9
        // pixels, and canvas_scale must say so for text to be drawn at the size of its box.
        EXPECT_NEAR(elements[0].canvas_scale * 200,
                    glm::length(count->screen_corners()[1] - count->screen_corners()[0]), 0.5f)
            << "the label's scale follows the cap";
        // The label reaches above the bar, to 50 units over its centre, so keeping only the bar's
        // own rectangle on the screen would not be enough.
        for (const RectTransform* r : {rect, count})
            for (int i = 0; i < 4; ++i)
            {
                const vec2 p = r->screen_corners()[i];
                const bool inside =
                    p.x >= -0.01f && p.x <= 1280.01f && p.y >= -0.01f && p.y <= 720.01f;
                if (c.on_screen)
                {
                    EXPECT_TRUE(inside) << p.x << ", " << p.y << " is off the screen";
                }
                else if (r == rect)
                {
                    EXPECT_FALSE(inside) << p.x << ", " << p.y << " was pulled onto the screen";
                }
            }
    }
}
} // namespace

TEST(Canvas, ShrinkToFitKeepsTheWholeReferenceAreaOnAnyScreen)
{
    HeadlessWorld w;
    auto* canvas = w.world.create_object("Canvas").add_component<Canvas>();
    canvas->referenceResolution = {1000, 620};
    canvas->shrinkToFit = true;
    // The scale is the smaller of the two ratios. For 800 x 1280 they are 0.8 and 2.06, so the
    // width decides; for 2560 x 1080 they are 2.56 and 1.74, so the height does.
    constexpr std::pair<vec2, float> cases[] = {
        {{800, 1280}, 0.8f}, {{2560, 1080}, 1080.0f / 620}, {{1000, 620}, 1}};
    for (auto [screen, scale] : cases)
    {
        SCOPED_TRACE(screen.x);
        EXPECT_FLOAT_EQ(canvas->scale_factor(screen), scale);
    }
}

TEST(Canvas, TurningCanvasFitsItsReferenceUprightOnPortraitScreens)
{
    HeadlessWorld w;
    auto* canvas = w.world.create_object("Canvas").add_component<Canvas>();
    canvas->shrinkToFit = true;
    canvas->turnWithScreen = true; // reference 1280 x 720
    // On an upright screen the reference is read as 720 x 1280. For 450 x 700 the ratios are 0.625
    // and 0.547, and the smaller is used; 1024 x 768 is wider than high, keeps 1280 x 720 and gets
    // 0.8 from its width.
    constexpr std::pair<vec2, float> cases[] = {{{720, 1280}, 1},
                                                {{450, 700}, 700.0f / 1280},
                                                {{800, 450}, 450.0f / 720},
                                                {{1024, 768}, 0.8f},
                                                {{3840, 2160}, 3}};
    for (auto [screen, scale] : cases)
    {
        SCOPED_TRACE(screen.x);
        EXPECT_FLOAT_EQ(canvas->scale_factor(screen), scale);
    }
}

TEST(InterfaceLayout, PortraitPlacementSwapsInAndOutAsTheScreenTurns)
{
    HeadlessWorld hw;
    ASSERT_TRUE(hw.load_text(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "scaleWithScreenSize": false},
                                        {"type": "RectTransform"}], "children": [
        {"name": "Play", "components": [
          {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
           "anchoredPosition": [-10, 10], "sizeDelta": [100, 50]},
          {"type": "PortraitLayout", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
           "pivot": [0.5, 1], "anchoredPosition": [0, -20], "sizeDelta": [200, 60]},
          {"type": "Image"}]}]}]})"))
        << hw.all_errors();
    auto* play = hw.world.find("Play")->get_component<RectTransform>();
    std::vector<InterfaceElement> elements;
    // The second turn shows that the landscape values were kept while the portrait ones were in
    // use, and not overwritten by them.
    for (int turn = 0; turn < 2; ++turn)
    {
        SCOPED_TRACE(turn);
        InterfaceLayout::run(hw.world, {1280, 720}, elements);
        // This canvas does not scale, so units are pixels: the right edge is 1280 - 10 = 1270, and
        // the width of 100 puts the left at 1170.
        EXPECT_EQ(play->screen_corners()[0], vec2(1170, 10));
        EXPECT_EQ(play->screen_corners()[2], vec2(1270, 60));
        InterfaceLayout::run(hw.world, {720, 1280}, elements);
        // Upright, the top middle is (360, 1280). The top edge lies 20 below it at 1260, and 200 x
        // 60 about the middle gives 260 to 460 across and 1200 at the bottom.
        EXPECT_EQ(play->screen_corners()[0], vec2(260, 1200));
        EXPECT_EQ(play->screen_corners()[2], vec2(460, 1260));
    }
}
// A row packs its shown children from its left edge; hiding one closes the gap, showing it again
// puts it back in its place in the order.
TEST(InterfaceLayout, RowClosesUpAroundHiddenChildren)
{
    HeadlessWorld hw;
    ASSERT_TRUE(hw.load_text(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "scaleWithScreenSize": false},
                                        {"type": "RectTransform"}], "children": [
        {"name": "Row", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
           "anchoredPosition": [30, 30], "sizeDelta": [400, 88]},
          {"type": "RowLayout", "spacing": 12}], "children": [
          {"name": "A", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
            "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [88, 88]}, {"type": "Image"}]},
          {"name": "B", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
            "anchorMax": [0, 0], "pivot": [0.5, 0.5], "sizeDelta": [60, 60]}, {"type": "Image"}]},
          {"name": "C", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
            "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [88, 88]}, {"type": "Image"}]}]}]}]})"))
        << hw.all_errors();
    // Reads the corners left by the last layout, so a layout must run after a change before this
    // is asked again.
    auto left = [&](const char* name) {
        return hw.world.find(name)->get_component<RectTransform>()->screen_corners()[0].x;
    };
    std::vector<InterfaceElement> elements;
    InterfaceLayout::run(hw.world, {1280, 720}, elements);
    EXPECT_EQ(left("A"), 30);
    // A starts at 30 and is 88 wide, so B begins at 30 + 88 + 12 = 130, and C at 130 + 60 + 12 =
    // 202. B's pivot is its centre while the others' is a corner: the row packs by edges, whatever
    // the pivot.
    EXPECT_EQ(left("B"), 130);
    EXPECT_EQ(left("C"), 202);
    Object* b = hw.world.find("B");
    b->set_active(false);
    InterfaceLayout::run(hw.world, {1280, 720}, elements);
    EXPECT_EQ(left("C"), 130);
    b->set_active(true);
    InterfaceLayout::run(hw.world, {1280, 720}, elements);
    EXPECT_EQ(left("B"), 130);
    EXPECT_EQ(left("C"), 202);
}

TEST(PadNavigation, DirectionsMoveTheFocusAndAPressesIt)
{
    HeadlessWorld hw;
    // A row of three at the top, one below the middle, and a fifth under a blocker.
    ASSERT_TRUE(hw.load_text(R"({"objects": [
      {"name": "Manager", "id": "manager", "components": [{"type": "ClickTarget"}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "scaleWithScreenSize": false},
                                        {"type": "RectTransform"}], "children": [
        {"name": "B1", "components": [{"type": "RectTransform", "anchoredPosition": [-200, 100]},
          {"type": "Image"}, {"type": "Button", "onClick": [{"target": "#manager/ClickTarget",
           "method": "ChooseLevel", "argument": "Int", "intArgument": 1}]}]},
        {"name": "B2", "components": [{"type": "RectTransform", "anchoredPosition": [0, 100]},
          {"type": "Image"}, {"type": "Button", "onClick": [{"target": "#manager/ClickTarget",
           "method": "ChooseLevel", "argument": "Int", "intArgument": 2}]}]},
        {"name": "B3", "components": [{"type": "RectTransform", "anchoredPosition": [200, 100]},
          {"type": "Image"}, {"type": "Button", "onClick": [{"target": "#manager/ClickTarget",
           "method": "ChooseLevel", "argument": "Int", "intArgument": 3}]}]},
        {"name": "B4", "components": [{"type": "RectTransform", "anchoredPosition": [30, -150]},
          {"type": "Image"}, {"type": "Button", "onClick": [{"target": "#manager/ClickTarget",
           "method": "ChooseLevel", "argument": "Int", "intArgument": 4}]}]},
        {"name": "B5", "components": [{"type": "RectTransform", "anchoredPosition": [400, -150]},
          {"type": "Image"}, {"type": "Button"}]},
        {"name": "Blocker", "components": [{"type": "RectTransform",
          "anchoredPosition": [400, -150], "sizeDelta": [300, 300]}, {"type": "Image"}]}]}]})"))
        << hw.all_errors();
    auto& events = hw.world.subsystem<InterfaceEvents>();
    auto* target = hw.world.find("Manager")->get_component<ClickTarget>();
    // The key is let go again after a step, so that the same key twice in a row counts as two
    // presses.
    auto press = [&](const char* key) {
        hw.world.input().set_key(key, true);
        hw.step();
        hw.world.input().set_key(key, false);
        hw.step();
    };
    auto focus = [&] { return events.focused() ? events.focused()->object().name : "none"; };
    hw.step();
    EXPECT_EQ(focus(), "none");
    press("Pad Down"); // the first touch only shows the focus
    EXPECT_EQ(focus(), "B1");
    const std::pair<const char*, const char*> moves[] = {
        {"Pad Right", "B2"}, {"Pad Right", "B3"}, {"Pad Right", "B3"}, // nothing further right
        {"Pad Down", "B4"},  {"Pad Right", "B4"},                      // B5 is covered
        {"Pad Up", "B2"},    {"Pad Down", "B4"}};
    // The moves run on from one another, each starting where the last one ended. Going up from B4,
    // which is at x = 30, leads to B2 at x = 0, nearer than B1 and B3 at 200 to either side.
    for (auto [key, expected] : moves)
    {
        SCOPED_TRACE(key);
        press(key);
        EXPECT_EQ(focus(), expected);
    }
    EXPECT_EQ(target->last_level, -1) << "moving presses nothing";
    press("Pad A");
    // B4 passes 4, so the press went to the button that has the focus.
    EXPECT_EQ(target->last_level, 4);

    // A part that steers with the pad claims it; the pointer takes the focus away.
    events.claim_pad();
    // The same key moved the focus from B4 to B2 above. With the pad claimed it must stay.
    hw.world.input().set_key("Pad Up", true);
    hw.step();
    EXPECT_EQ(focus(), "B4");
    // No button lies at (10, 10): the press alone drops the focus, whatever it hits.
    hw.world.input().press_pointer({10, 10});
    hw.step();
    EXPECT_EQ(focus(), "none");
}

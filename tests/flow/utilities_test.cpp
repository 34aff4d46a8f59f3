// The run's small helpers: the touch hints, the camera that keeps its width, the fps label.
#include "flow/fps_display.h"
#include "flow/match_camera_width.h"
#include "flow/test.h"
#include "flow/tutorial_manager.h"
#include "flow_support.h"
#include "platform/app/runner.h"
#include "platform/core/format.h"
#include "platform/core/screen.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"
#include "progression/xp_manager.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace flowtest;

TEST(TutorialManager, HintsSwapOnPressAndLiftUntilTheBarPassesItsFirstLevel)
{
    FlowWorld w;
    auto* xp = w.world.create_object("Xp").add_component<game::XpManager>();
    platform::Object& tutorial = w.world.create_object("Tutorial");
    platform::Object& hold = w.world.create_object("HoldToFire", &tutorial);
    platform::Object& lift = w.world.create_object("UnholdToFL", &tutorial);
    lift.set_active(false);
    auto* t = tutorial.add_component<game::TutorialManager>();
    t->HoldToFire = &hold;
    t->UnholdToFL = &lift;
    w.step();
    // A Ref turns empty once its object is destroyed, which a plain reference could not show; the
    // last check depends on it.
    platform::Ref<platform::Object> hint = &tutorial;
    // Levels 0 and 1 must both keep the hints working; only level 2, set after the loop, removes
    // them.
    for (int level : {0, 1})
    {
        SCOPED_TRACE(level);
        xp->currentLevel = level;
        w.world.input().press_pointer({640, 360});
        w.step();
        EXPECT_FALSE(hold.active_self());
        EXPECT_TRUE(lift.active_self());
        w.world.input().release_pointer();
        w.step();
        EXPECT_TRUE(hold.active_self());
        EXPECT_FALSE(lift.active_self());
    }
    xp->currentLevel = 2;
    w.step(2);
    EXPECT_FALSE(hint) << "the hints go with their object";
}

TEST(MatchCameraWidth, KeepsTheHorizontalFieldOfViewOnAnyScreen)
{
    // The vertical angle is 2 * atan(tan(45°) * 1080 / 1920) = 2 * atan(0.5625), about 58.72
    // degrees.
    EXPECT_NEAR(game::MatchCameraWidth::vertical_fov(90, 1920, 1080), 58.72f, 0.01f);
    // The width seen at unit distance, 2 tan(h / 2), from the vertical angle and the aspect.
    constexpr std::pair<int, int> screens[] = {{1024, 768}, {1920, 1080}, {2560, 1080}};
    for (auto [width, height] : screens)
    {
        SCOPED_TRACE(width);
        FlowWorld w;
        // The screen size is set before the component's first frame, which is when the camera's
        // angle is expected to fit it.
        w.services.screen().width = width;
        w.services.screen().height = height;
        platform::Object& o = w.world.create_object("Camera");
        auto* camera = o.add_component<platform::Camera>();
        o.add_component<game::MatchCameraWidth>()->horizontalFoV = 90;
        w.step();
        // The factor is pi / 180, as std::tan takes radians and the camera holds degrees.
        const float half_v = camera->fieldOfView / 2 * 0.017453292f;
        const float across = 2 * std::tan(half_v) * static_cast<float>(width) / height;
        // A horizontal angle of 90 degrees spans 2 * tan(45°) = 2 whatever the aspect; 1024x768,
        // for one, needs about 73.74 degrees vertically.
        EXPECT_NEAR(across, 2.0f, 1e-4f);
    }
}

TEST(FPSDisplay, ShowsTheRoundedRateAndSurvivesALongPause)
{
    FlowWorld w;
    // In a release build the display switches its object off without developer mode, so the label
    // would not be updated.
    platform::set_developer_mode(true);
    platform::Object& o = w.world.create_object("Fps");
    auto* label = o.add_component<platform::Text>();
    auto* fps = o.add_component<game::FPSDisplay>();
    fps->text = label;
    EXPECT_EQ(platform::format_fps(59.5f), "(60 fps)");
    // Starting the smoothed time at the real frame length gives 1 / 0.02 = 50 on the first frame,
    // with no settling.
    fps->deltaTime = 0.02f;
    w.dt = 0.02;
    w.step();
    EXPECT_EQ(label->text, "(50 fps)");
    // Paused, the smoothed time decays towards 0 and the rate grows past every integer.
    w.world.time().set_time_scale(0);
    for (int i = 0; i < 2000; ++i)
    {
        w.step();
        // The label is checked on every frame because the rate passes through huge finite values
        // before it becomes infinite, and each one has to format properly.
        ASSERT_EQ(label->text.front(), '(');
    }
    EXPECT_EQ(label->text, "(inf fps)");
    w.world.time().set_time_scale(1);
    // The smoothed time has to climb back from almost nothing; had it turned infinite or
    // not-a-number, no count of frames would bring 50 back.
    w.step(300);
    EXPECT_EQ(label->text, "(50 fps)");
    // The mode is set for the whole process, and the release-build test that follows needs it off.
    platform::set_developer_mode(false);
}

#ifdef NDEBUG
TEST(FPSDisplay, HiddenInAReleaseBuildWithoutDev)
{
    FlowWorld w;
    platform::Object& o = w.world.create_object("Fps");
    o.add_component<game::FPSDisplay>()->text = o.add_component<platform::Text>();
    w.step();
    // One frame is enough for the component to switch off the object it sits on.
    EXPECT_FALSE(o.active_self());
}
#endif

TEST(Test, AxesWalkItAtItsSpeedAndTheLegsCircleInTime)
{
    FlowWorld w;
    platform::Object& walker = w.world.create_object("Walker");
    platform::Object& leg0 = w.world.create_object("Leg0", &walker);
    platform::Object& leg1 = w.world.create_object("Leg1", &walker);
    auto* t = walker.add_component<game::Test>();
    t->legs = {&leg0, &leg1};
    w.step();
    // The directions are not set by the test: the first frame makes one for each leg.
    EXPECT_EQ(t->legDirections.size(), 2u);
    // Right and up held together: a unit diagonal at 5 units a second.
    w.world.input().set_key("Right", true);
    w.world.input().set_key("Up", true);
    // One second at 5 units along the diagonal is 5 / sqrt(2), about 3.54, on each axis; without
    // normalising it would be 5 on each. One frame adds about 0.059 per axis, more than the
    // tolerance, so even a single lost frame fails.
    w.step(60);
    const platform::vec3 p = walker.transform().position();
    EXPECT_NEAR(p.x, 5 / std::sqrt(2.0f), 0.05f);
    EXPECT_NEAR(p.z, 5 / std::sqrt(2.0f), 0.05f);
    EXPECT_FLOAT_EQ(p.y, 0);
    const float time = static_cast<float>(w.world.time().time());
    // A leg's index is its phase in radians, hence time + 1 for leg 1. Local positions are
    // compared so that the walker's own travel does not count.
    EXPECT_NEAR(leg1.transform().local_position().x, std::sin(time + 1), 1e-4f);
    EXPECT_NEAR(leg1.transform().local_position().z, std::cos(time + 1), 1e-4f);
    w.world.input().set_key("Right", false);
    w.world.input().set_key("Up", false);
    // One more frame of movement would add about 0.059, far beyond the tolerance, so the walker
    // has to stop dead with the keys.
    w.step(10);
    EXPECT_NEAR(walker.transform().position().x, p.x, 1e-6f) << "no input, no move";
}

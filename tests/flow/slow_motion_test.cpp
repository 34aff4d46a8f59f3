/*
 * Drives slow motion, pause and resume through SlowMotionManager and reads the result from the
 * world's time scale, then checks the run timer that advances with that scale. A slow motion or a
 * pause reaches the scale only on a later step, so tests step before they read it, while a resume
 * shows at once. The slowMotion handle tells whether a slow motion is under way.
 */
#include "flow/slow_motion_manager.h"
#include "flow/timer.h"
#include "flow_support.h"
#include "platform/ui/graphic.h"

#include <gtest/gtest.h>

using game::SlowMotionManager;
using namespace flowtest;

namespace
{
struct SlowWorld : FlowWorld
{
    SlowMotionManager* slow = nullptr;
    game::Timer* timer = nullptr;
    SlowWorld()
    {
        platform::Object& o = world.create_object("Slow");
        slow = o.add_component<SlowMotionManager>();
        timer = world.create_object("Clock").add_component<game::Timer>();
        step();
    }
    float scale() const { return world.time().time_scale(); }
    // Frames until the time scale is back at 1 (cap 200); counts the frames spent at `value`.
    int frames_until_normal(float value, int* at_value = nullptr)
    {
        int held = 0;
        for (int f = 1; f <= 200; ++f)
        {
            step();
            // The exact comparison counts only frames at the very scale asked for; an in-between
            // value would not count.
            held += scale() == value ? 1 : 0;
            // The scale is still 1 before the slow motion takes hold, so without the check on held
            // this could return on the first frame.
            if (scale() == 1.0f && held > 0)
            {
                if (at_value)
                    *at_value = held;
                return f;
            }
        }
        // Reached when `value` never appeared or the scale never came back; at_value is then left
        // unwritten.
        return -1;
    }
};
} // namespace

TEST(SlowMotion, HoldsTheScaleForJustOverHalfASecondOfRealTime)
{
    SlowWorld w;
    w.slow->PlaySlowMotion(0.5f, 0.3f);
    EXPECT_TRUE(w.slow->slowMotion);
    EXPECT_EQ(w.scale(), 1.0f); // one real-time step after the triggering frame
    int held = 0;
    EXPECT_GT(w.frames_until_normal(0.3f, &held), 0);
    // The steps for the timer to pass 0.5 s plus one, at 1/60 s each.
    EXPECT_GE(held, 31);
    // 30 frames make 0.5 s, so 31 pass it and the extra one makes 32; the bounds leave one frame
    // either way for rounding.
    EXPECT_LE(held, 33);
    EXPECT_FALSE(w.slow->slowMotion);
}

TEST(SlowMotion, ASecondRequestIsDropped)
{
    struct Case
    {
        const char* what;
        int frames_between; // 0: the same frame
    };
    const Case cases[] = {{"twice in a frame", 0}, {"during the slow motion", 10}};
    SlowWorld reference;
    reference.slow->PlaySlowMotion(0.5f, 0.3f);
    const int alone = reference.frames_until_normal(0.3f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SlowWorld w;
        w.slow->PlaySlowMotion(0.5f, 0.3f);
        platform::RoutineHandle first = w.slow->slowMotion;
        w.step(c.frames_between);
        w.slow->PlaySlowMotion(0.5f, 0.1f);
        EXPECT_EQ(w.slow->slowMotion.id(), first.id());
        // The count starts after the second request, so the frames already run are added back. Had
        // the 0.1 request taken over or restarted the wait, the total would differ from the lone
        // run.
        EXPECT_EQ(w.frames_until_normal(0.3f) + c.frames_between, alone);
    }
}

TEST(SlowMotion, PauseAbandonsTheSlowMotionAndResumeRestoresFullSpeed)
{
    SlowWorld w;
    w.slow->PlaySlowMotion(0.5f, 0.3f);
    w.step(5);
    ASSERT_EQ(w.scale(), 0.3f);
    w.slow->PauseGame();
    EXPECT_FALSE(w.slow->slowMotion);
    w.step();
    EXPECT_EQ(w.scale(), 0.0f);
    // One second outlasts the 0.5 s slow motion, so a routine still running would have set the
    // scale back to 1 by now.
    w.step(60);
    EXPECT_EQ(w.scale(), 0.0f);
    // A request while paused is dropped: it would lift the pause.
    w.slow->PlaySlowMotion(0.5f, 0.3f);
    w.step(3);
    EXPECT_EQ(w.scale(), 0.0f);
    w.slow->ResumeGame();
    EXPECT_EQ(w.scale(), 1.0f);
    // Another 1.5 s, so that nothing left over from the abandoned or the dropped request can
    // change the scale late.
    w.step(90);
    EXPECT_EQ(w.scale(), 1.0f);
}

TEST(SlowMotion, TheRunTimerFollowsTheTimeScale)
{
    SlowWorld w;
    w.slow->PlaySlowMotion(0.5f, 0.3f);
    w.step(3);
    ASSERT_EQ(w.scale(), 0.3f);
    float before = w.timer->elapsedTime;
    w.step(20);
    // 20 frames at scale 0.3 are 20 * 0.3 / 60 = 0.1 s of run time, against 0.33 s of real time.
    EXPECT_NEAR(w.timer->elapsedTime - before, 20 * 0.3f / 60, 1e-4f);

    w.slow->PauseGame();
    // The pause needs a step to take hold, so the starting figure is read only after it.
    w.step(2);
    before = w.timer->elapsedTime;
    w.step(120);
    EXPECT_EQ(w.timer->elapsedTime, before);
    w.slow->ResumeGame();
    w.step(60);
    // 60 frames are one second at full speed; the tolerance of 0.02 s is a little more than one
    // frame.
    EXPECT_NEAR(w.timer->elapsedTime - before, 1.0f, 0.02f);
}

TEST(SlowMotion, ASceneChangeDoesNotLeaveTheGameFrozen)
{
    SlowWorld w;
    w.slow->PauseGame();
    w.step();
    ASSERT_EQ(w.scale(), 0.0f);
    // Destroying the manager's object plays the part of the scene unloading. The time scale
    // belongs to the world, which lives on, so the manager has to put it back as it goes.
    w.world.destroy(w.slow->object());
    w.step();
    EXPECT_EQ(w.scale(), 1.0f);
}

TEST(Timer, ShowsTheRunTimeInMinutesAndSeconds)
{
    FlowWorld w;
    ASSERT_TRUE(w.load_text(R"({"objects": [
        {"name": "Label", "id": "label", "components": [{"type": "Text", "text": "--"}]},
        {"name": "Clock", "components": [{"type": "Timer", "timerText": "#label/Text"}]}]})"))
        << w.all_errors();
    auto* timer = w.world.find("Clock")->get_component<game::Timer>();
    auto* label = w.world.find("Label")->get_component<platform::Text>();
    w.step();
    EXPECT_EQ(label->text, "00:00");
    w.step_seconds(61.5);
    // 61.5 s is one minute and 1.5 s, and the fraction is cut, not rounded up to 02.
    EXPECT_EQ(label->text, "01:01");
    timer->StopTimer();
    const float stopped = timer->elapsedTime;
    w.step(30);
    EXPECT_EQ(timer->elapsedTime, stopped);
    // StartTimer counts again from now but keeps the label until the next frame's figure.
    timer->StartTimer();
    EXPECT_EQ(timer->elapsedTime, 0.0f);
}

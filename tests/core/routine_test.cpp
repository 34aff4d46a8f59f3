#include "headless_world.h"
#include "test_components.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{
struct Probe
{
    int steps = 0;
    bool finished = false;
};

Routine wait_then_count(WaitAwaiter wait, Probe& p)
{
    ++p.steps;
    co_await wait;
    ++p.steps;
    p.finished = true;
}

Routine tick_forever(int& count)
{
    for (;;)
    {
        ++count;
        co_await next_frame();
    }
}

Routine waits_for(RoutineHandle other, Probe& p)
{
    co_await other;
    p.finished = true;
}

// Frames until the probe finishes, at the given dt and time scale (cap 1000).
int frames_until_done(HeadlessWorld& w, Probe& p)
{
    for (int f = 1; f <= 1000; ++f)
    {
        w.step();
        if (p.finished)
            return f;
    }
    return -1;
}
} // namespace

TEST(Routine, StartRunsTheBodyUpToItsFirstWait)
{
    HeadlessWorld w;
    auto* r = w.world.create_object("O").add_component<coretest::Recorder>();
    Probe p;
    RoutineHandle h = r->start_routine(wait_then_count(next_frame(), p));
    EXPECT_EQ(p.steps, 1);
    EXPECT_TRUE(h);
    w.step();
    EXPECT_TRUE(p.finished);
    EXPECT_FALSE(h); // a finished routine's handle tests as none
}

TEST(Routine, WaitsResumeAtTheirMoment)
{
    struct Case
    {
        const char* name;
        WaitAwaiter wait;
        float time_scale;
        double dt;
        int frames; // frames until it resumes
    };
    const Case cases[] = {
        {"next frame", next_frame(), 1, 0.0625, 1},
        {"1 s scaled", wait_seconds(1), 1, 0.0625, 16},
        {"0.25 s scaled at 0.25", wait_seconds(0.25f), 0.25f, 0.0625, 16},
        {"0.6 s scaled at 0.3", wait_seconds(0.6f), 0.3f, 0.1, 20},
        {"1 s real at 0.25", wait_real_seconds(1), 0.25f, 0.0625, 16},
        {"zero seconds is the next frame", wait_seconds(0), 1, 0.0625, 1},
        {"real seconds under a pause", wait_real_seconds(0.5f), 0, 0.0625, 8},
        {"end of frame", end_of_frame(), 1, 0.0625, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadlessWorld w;
        w.dt = c.dt;
        w.world.time().set_time_scale(c.time_scale);
        auto* r = w.world.create_object("O").add_component<coretest::Recorder>();
        Probe p;
        if (c.frames == 0)
        {
            // Started inside a frame (from an update), it resumes after that frame's render.
            w.world.before_input_sample = [&] {
                if (!p.steps)
                    r->start_routine(wait_then_count(c.wait, p));
            };
            w.step();
            EXPECT_TRUE(p.finished);
        }
        else
        {
            r->start_routine(wait_then_count(c.wait, p));
            EXPECT_NEAR(frames_until_done(w, p), c.frames, c.time_scale == 0.3f ? 1 : 0);
        }
        w.world.time().set_time_scale(1);
    }
}

TEST(Routine, ScaledWaitNeverEndsWhilePaused)
{
    HeadlessWorld w;
    w.world.time().set_time_scale(0);
    auto* r = w.world.create_object("O").add_component<coretest::Recorder>();
    Probe p;
    r->start_routine(wait_then_count(wait_seconds(0.1f), p));
    w.step(100);
    EXPECT_FALSE(p.finished);
    w.world.time().set_time_scale(1);
    w.step(7);
    EXPECT_TRUE(p.finished);
}

TEST(Routine, NextPhysicsStepWaitsForAStepEvenAcrossFrames)
{
    HeadlessWorld w;
    w.dt = 0.005; // four frames per 0.02 s step
    auto* r = w.world.create_object("O").add_component<coretest::Recorder>();
    Probe p;
    r->start_routine(wait_then_count(next_physics_step(), p));
    EXPECT_EQ(frames_until_done(w, p), 4);
}

TEST(Routine, StopsByHandleStopAllAndDeactivation)
{
    for (int how = 0; how < 4; ++how)
    {
        SCOPED_TRACE(how);
        HeadlessWorld w;
        Object& o = w.world.create_object("O");
        auto* r = o.add_component<coretest::Recorder>();
        int count = 0;
        RoutineHandle h = r->start_routine(tick_forever(count));
        w.step(2);
        EXPECT_EQ(count, 3);
        if (how == 0)
            r->stop_routine(h);
        else if (how == 1)
            r->stop_all_routines();
        else if (how == 2)
            o.set_active(false);
        else
            r->set_enabled(false); // disabling the component does not stop it
        w.step(3);
        if (how == 3)
            EXPECT_EQ(count, 6);
        else
        {
            EXPECT_EQ(count, 3);
            EXPECT_FALSE(h);
        }
    }
}

TEST(Routine, EndsWithItsObjectAndWaitsForAnother)
{
    HeadlessWorld w;
    Object& a = w.world.create_object("A");
    auto* ra = a.add_component<coretest::Recorder>();
    auto* rb = w.world.create_object("B").add_component<coretest::Recorder>();
    Probe inner, outer;
    RoutineHandle h = ra->start_routine(wait_then_count(wait_seconds(0.5f), inner));
    rb->start_routine(waits_for(h, outer));
    w.dt = 0.1;
    w.step(4);
    EXPECT_FALSE(outer.finished);
    w.step(1);
    EXPECT_TRUE(inner.finished);
    EXPECT_TRUE(outer.finished); // at once, in the same frame

    int count = 0;
    RoutineHandle forever = ra->start_routine(tick_forever(count));
    w.world.destroy(a);
    w.step();
    EXPECT_FALSE(forever);
}

// A routine waited on can end without finishing: the waiter then goes on at the next frame. A
// waiter that ends first leaves no wait behind.
TEST(Routine, AWaitForAStoppedRoutineEndsAndAGoneWaiterLeavesNoWait)
{
    enum class Ending
    {
        ByHandle,
        StopAll,
        Destroyed,
        Deactivated
    };
    for (Ending how : {Ending::ByHandle, Ending::StopAll, Ending::Destroyed, Ending::Deactivated})
    {
        SCOPED_TRACE(static_cast<int>(how));
        HeadlessWorld w;
        Object& a = w.world.create_object("A");
        auto* ra = a.add_component<coretest::Recorder>();
        auto* rb = w.world.create_object("B").add_component<coretest::Recorder>();
        int count = 0;
        Probe waiter;
        RoutineHandle awaited = ra->start_routine(tick_forever(count));
        RoutineHandle h = rb->start_routine(waits_for(awaited, waiter));
        w.step(2);
        EXPECT_FALSE(waiter.finished);
        switch (how)
        {
        case Ending::ByHandle:
            ra->stop_routine(awaited);
            break;
        case Ending::StopAll:
            ra->stop_all_routines();
            break;
        case Ending::Destroyed:
            w.world.destroy_immediate(a);
            break;
        case Ending::Deactivated:
            a.set_active(false);
            break;
        }
        EXPECT_FALSE(awaited);
        EXPECT_FALSE(waiter.finished); // not under the caller that stopped it
        w.step();
        EXPECT_TRUE(waiter.finished);
        EXPECT_FALSE(h);
        EXPECT_EQ(w.world.scheduler().routine_wait_count(), 0u);
    }

    HeadlessWorld w;
    auto* ra = w.world.create_object("A").add_component<coretest::Recorder>();
    Object& b = w.world.create_object("B");
    auto* rb = b.add_component<coretest::Recorder>();
    int count = 0;
    Probe waiter;
    RoutineHandle awaited = ra->start_routine(tick_forever(count));
    rb->start_routine(waits_for(awaited, waiter));
    w.world.destroy(b);
    w.step();
    EXPECT_EQ(w.world.scheduler().routine_wait_count(), 0u);
    ra->stop_routine(awaited);
    w.step();
    EXPECT_FALSE(waiter.finished); // its frame went with its object: never resumed
    EXPECT_EQ(w.world.scheduler().live_count(), 0u);
}

TEST(Routine, RoutineThatDeactivatesItsOwnObjectEndsCleanly)
{
    HeadlessWorld w;
    Object& o = w.world.create_object("O");
    auto* r = o.add_component<coretest::Recorder>();
    int after = 0;
    auto body = [](Object& obj, int& after_count) -> Routine {
        co_await next_frame();
        obj.set_active(false);
        ++after_count; // the body goes on to its next wait, then ends
        co_await next_frame();
        ++after_count;
    };
    RoutineHandle h = r->start_routine(body(o, after));
    w.step(3);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(h);
}

// Routines due at one moment resume in the order their waits began, whether they began before the
// pass (in an update), during it (a routine started by a resumed one) or in an earlier frame.
TEST(Routine, ResumeInTheOrderTheirWaitsBegan)
{
    HeadlessWorld w;
    auto* r = w.world.create_object("O").add_component<coretest::Recorder>();
    std::string order;
    auto ticker = [](std::string& log, char name) -> Routine {
        for (;;)
        {
            co_await next_frame();
            log += name;
        }
    };
    auto starter = [](coretest::Recorder& owner, std::string& log, auto& make) -> Routine {
        co_await next_frame();
        log += 'A';
        owner.start_routine(make(log, 'D')); // its wait begins during the pass
        for (;;)
        {
            co_await next_frame();
            log += 'A';
        }
    };
    r->start_routine(starter(*r, order, ticker));
    w.world.before_input_sample = [&] {
        if (w.world.time().frame_count() == 1)
            r->start_routine(ticker(order, 'B')); // begins in frame 1, before its pass
    };
    w.step(3);
    EXPECT_EQ(order, "A"
                     "DAB"
                     "DAB");
}

// The resuming routine is tracked through nested starts: each wait is filed for the routine that
// made it, and a routine stopped while it runs is gone at once and released when it suspends.
TEST(Routine, StartedAndStoppedFromInsideARoutine)
{
    HeadlessWorld w;
    auto* r = w.world.create_object("O").add_component<coretest::Recorder>();
    Probe inner, outer;
    auto waits_for_started = [](coretest::Recorder& owner, Probe& in, Probe& out) -> Routine {
        RoutineHandle h = owner.start_routine(wait_then_count(wait_seconds(0.05f), in));
        ++out.steps;
        co_await h;
        out.finished = true;
    };
    r->start_routine(waits_for_started(*r, inner, outer));
    EXPECT_EQ(inner.steps, 1);
    EXPECT_EQ(outer.steps, 1);
    EXPECT_EQ(frames_until_done(w, outer), 3); // 0.05 s at 1/60 s frames
    EXPECT_TRUE(inner.finished);

    int after = 0;
    RoutineHandle self;
    auto stops_itself = [](RoutineHandle& me, int& count) -> Routine {
        co_await next_frame();
        me.stop();
        count += me ? 100 : 1; // already none
        co_await next_frame();
        ++count;
    };
    self = r->start_routine(stops_itself(self, after));
    const size_t live = w.world.scheduler().live_count();
    w.step(3);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(self);
    EXPECT_EQ(w.world.scheduler().live_count(), live - 1);
}

TEST(Invoke, DelayedCallsByNameUseScaledTime)
{
    HeadlessWorld w;
    auto* r = w.world.create_object("O").add_component<coretest::Recorder>();
    w.world.time().set_time_scale(0.5f);
    w.dt = 0.1;
    r->invoke("Bump", 0.25f); // 0.5 s of real time
    r->invoke_repeating("Bump", 1.0f, 0.5f);
    w.step(4);
    EXPECT_EQ(r->counter, 0);
    w.step(1);
    EXPECT_EQ(r->counter, 1);
    w.step(15); // 1 s scaled = 2 s real: first repeat at frame 20
    EXPECT_EQ(r->counter, 2);
    w.step(10); // every 0.5 s scaled = every 10 frames
    EXPECT_EQ(r->counter, 3);
    EXPECT_TRUE(r->is_invoking("Bump"));
    r->cancel_invoke();
    w.step(30);
    EXPECT_EQ(r->counter, 3);
    w.world.time().set_time_scale(1);

    r->invoke("NoSuchThing", 0);
    ASSERT_FALSE(w.world.faults().empty());
    EXPECT_NE(w.world.faults().back().text.find("unknown operation \"NoSuchThing\""),
              std::string::npos);
}

TEST(Time, FixedStepsFollowScaledTime)
{
    const std::pair<float, int> cases[] = {{1.0f, 50}, {0.3f, 15}, {0.0f, 0}};
    for (auto [scale, steps] : cases)
    {
        SCOPED_TRACE(scale);
        HeadlessWorld w;
        auto* r = w.world.create_object("O").add_component<coretest::Recorder>();
        (void)r;
        w.world.time().set_time_scale(scale);
        coretest::journal().clear();
        w.dt = 0.01;
        w.step(100); // one second of real time
        int fixed = 0;
        for (const std::string& s : coretest::journal())
            fixed += s == "r:fixed";
        EXPECT_NEAR(fixed, steps, 1);
        w.world.time().set_time_scale(1);
    }
}

/*
 * Pins down when a world calls its components: waking inside a load or copy, start before the
 * first update, the phases of a frame, and destruction at its end. Recorders write lines such as
 * "a:update" to one journal shared by the tests, so a test empties it just before the part it
 * checks and then compares what take_journal returns. The last part covers exceptions: a missing
 * reference is noted as a fault and the loop goes on, while what Thrower throws ends the process.
 */
#include "headless_world.h"
#include "test_components.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform;
using coretest::journal;
using coretest::Recorder;

namespace
{
// The journal without physics steps, for tests about the per-frame order.
std::vector<std::string> take_journal(bool keep_fixed = false)
{
    std::vector<std::string> j;
    for (const std::string& s : journal())
        if (keep_fixed || s.find(":fixed") == std::string::npos)
            j.push_back(s);
    // Emptying the journal here means the next call returns only what was written after this one.
    journal().clear();
    return j;
}
} // namespace

TEST(Lifecycle, SceneLoadWakesEveryObjectBeforeAnyStartAndOrdersTheFrame)
{
    HeadlessWorld w;
    journal().clear();
    ASSERT_TRUE(w.load_text(R"({"objects": [
        {"name": "A", "components": [{"type": "Recorder", "label": "a"}]},
        {"name": "B", "components": [{"type": "Recorder", "label": "b"}]}]})"))
        << w.all_errors();
    // Loading runs awake and enable, one object after the other. No start appears yet, as that
    // belongs to the next frame.
    EXPECT_EQ(take_journal(),
              (std::vector<std::string>{"a:awake", "a:enable", "b:awake", "b:enable"}));

    w.dt = 0.02; // exactly one physics step
    w.step();
    // A phase goes through both objects before the next one begins: start, physics step, update,
    // late.
    EXPECT_EQ(take_journal(true),
              (std::vector<std::string>{"a:start", "b:start", "a:fixed", "b:fixed", "a:update",
                                        "b:update", "a:late", "b:late"}));
}

TEST(Lifecycle, SceneChangeDestroysTheOldSceneAtTheEndOfTheFrame)
{
    HeadlessWorld w;
    w.world.set_scene_builder(
        [](World& world, int index) {
            Object& o = world.create_object("S" + std::to_string(index));
            static_cast<Recorder*>(o.add_component(type_of<Recorder>()))->label =
                "s" + std::to_string(index);
            return true;
        },
        2);
    // Scene 0 is built at once and given a whole frame, so its awake, enable and start are out of
    // the way before the journal is emptied.
    w.world.load_scene_now(0);
    w.step();
    journal().clear();
    w.world.load_scene(1);
    EXPECT_EQ(w.world.active_scene(), 0); // not before the end of the frame
    w.step();
    // The new scene's component wakes inside the load, before the builder names it.
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"s0:update", "s0:late", "s0:disable",
                                                        "s0:destroy", "r:awake", "r:enable"}));
    EXPECT_EQ(w.world.active_scene(), 1);
    // The new scene woke at the end of the last frame, too late for that frame's calls, so its
    // start comes first in this one.
    w.step();
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"s1:start", "s1:update", "s1:late"}));
}

TEST(Lifecycle, CopyMadeDuringAFrameStartsBeforeItsFirstUpdate)
{
    HeadlessWorld w;
    Object& tmpl = w.world.create_template("T");
    static_cast<Recorder*>(w.world.add_component_dormant(tmpl, type_of<Recorder>()))->label =
        "copy";
    w.step();
    journal().clear();
    Object& copy = w.world.instantiate(tmpl, vec3(1, 2, 3), quat(1, 0, 0, 0));
    EXPECT_EQ(copy.name, "T(Clone)");
    // instantiate wakes the copy before it returns, and the copied label is already in place by
    // then. A component added by hand wakes under the default label "r" instead.
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"copy:awake", "copy:enable"}));
    w.step();
    std::vector<std::string> j = take_journal();
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ(j[0], "copy:start");
}

TEST(Lifecycle, InactiveCopyWakesWhenActivated)
{
    HeadlessWorld w;
    Object& tmpl = w.world.create_template("T");
    tmpl.set_active(false);
    static_cast<Recorder*>(w.world.add_component_dormant(tmpl, type_of<Recorder>()))->label = "c";
    journal().clear();
    Object& copy = w.world.instantiate(tmpl);
    EXPECT_FALSE(copy.active_self());
    EXPECT_TRUE(journal().empty());
    // Activation calls back inside set_active, so the journal can be read without running a frame.
    // awake was held back until now because the copy was made inactive.
    copy.set_active(true);
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"c:awake", "c:enable"}));
    copy.set_active(false);
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"c:disable"}));
}

TEST(Lifecycle, DestroyedObjectStaysUsableUntilTheEndOfTheFrame)
{
    HeadlessWorld w;
    Object& parent = w.world.create_object("P");
    Object& child = w.world.create_object("C", &parent);
    // The Refs are taken before the destroy because they can tell when their object is gone; the
    // plain references above cannot.
    Ref<Object> p(parent), c(child);
    w.world.destroy(parent);
    EXPECT_TRUE(p);
    EXPECT_TRUE(c);
    EXPECT_EQ(p->name, "P");
    w.step();
    EXPECT_FALSE(p);
    EXPECT_FALSE(c); // descendants go with it
    EXPECT_THROW((void)p->name, MissingReference);
}

TEST(Lifecycle, DelayedDestroyWaitsForScaledTime)
{
    HeadlessWorld w;
    Ref<Object> o(w.world.create_object("O"));
    w.world.time().set_time_scale(0.5f);
    w.world.destroy(*o, 0.5f); // 1 s of real time at half speed
    w.dt = 0.1;
    // Nine frames of 0.1 s at half speed make 0.45 s of scaled time, short of the 0.5 s delay; two
    // more make 0.55 s. Staying clear of the exact mark keeps rounding from deciding the result.
    w.step(9);
    EXPECT_TRUE(o);
    w.step(2);
    EXPECT_FALSE(o);
    w.world.time().set_time_scale(1);
}

TEST(Lifecycle, AddComponentAtRunTimeWakesAndStarts)
{
    HeadlessWorld w;
    Object& o = w.world.create_object("O");
    w.step();
    journal().clear();
    auto* r = o.add_component<Recorder>();
    r->label = "late";
    w.step();
    std::vector<std::string> j = take_journal();
    // awake/enable ran inside add_component with the default label; start comes next frame.
    EXPECT_EQ(j, (std::vector<std::string>{"r:awake", "r:enable", "late:start", "late:update",
                                           "late:late"}));
}

TEST(Lifecycle, ComponentsAddedDuringUpdateWaitWhileTheRestOfThePassRuns)
{
    HeadlessWorld w;
    Object& a = w.world.create_object("A");
    a.add_component<Recorder>()->label = "a";
    w.world.create_object("B").add_component<Recorder>()->label = "b";
    w.step();
    journal().clear();
    // a was created first and updates before b, so the new components arrive while b still waits
    // for its turn in the same pass.
    a.get_component<Recorder>()->spawn = 200; // enough to move the frame's lists
    w.step();
    std::vector<std::string> j = take_journal();
    // Captures j by reference, so after j is filled again below, the same lambda counts in the
    // second frame's journal.
    auto count = [&](const std::string& s) { return std::count(j.begin(), j.end(), s); };
    EXPECT_EQ(count("a:update"), 1);
    EXPECT_EQ(count("b:update"), 1);
    EXPECT_EQ(count("new:update") + count("new:late"), 0); // Start comes first, next frame
    w.step();
    j = take_journal();
    EXPECT_EQ(count("new:start"), 200);
    EXPECT_EQ(count("new:update"), 200);
}

TEST(Lifecycle, MissingReferenceEndsTheCallbackNotTheFrame)
{
    HeadlessWorld w;
    Object& o = w.world.create_object("O");
    auto* r = o.add_component<Recorder>();
    Ref<Object> gone(w.world.create_object("Gone"));
    w.world.destroy(*gone);
    w.step();
    // guarded runs the lambda as if it were a callback of r: the MissingReference thrown by the
    // dead Ref is caught and noted as a fault under r's path.
    w.world.guarded(*r, [&] { (void)gone->name; });
    ASSERT_EQ(w.world.faults().size(), 1u);
    EXPECT_NE(w.world.faults()[0].text.find("/O: Recorder"), std::string::npos);
    w.step(); // the frame loop still runs
}

namespace
{
// Throws what a programming error throws, from a per-frame call or from a routine.
class Thrower : public Component
{
public:
    // Chooses where the throw comes from. start reads it, so it must be set after add_component
    // and before the first frame.
    bool in_routine = false;

private:
    void start() override
    {
        if (in_routine)
            start_routine(throw_later());
    }
    void update() override
    {
        if (!in_routine)
            throw std::out_of_range("vector index 7");
    }
    Routine throw_later()
    {
        // The wait moves the throw out of start: it happens when the world resumes the routine a
        // frame later, with no callback of this component running.
        co_await next_frame();
        throw std::logic_error("bad state");
    }
};
} // namespace

GW_COMPONENT(Thrower)
{
    GW_FIELD(in_routine);
}

// Thrower is hidden in this file's unnamed namespace, so its registration has to be offered as a
// function that other files can call.
void register_lifecycle_test_types()
{
    GW_REGISTER(Thrower);
}

TEST(LifecycleDeathTest, OtherExceptionsStopTheProcessWithTheComponentsPath)
{
    // With this style the child process runs the test binary afresh up to the death statement,
    // instead of going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [](bool in_routine) {
        HeadlessWorld w;
        Object& parent = w.world.create_object("Car");
        w.world.create_object("Gun", &parent).add_component<Thrower>()->in_routine = in_routine;
        // Three frames cover both ways: update throws in the first, while the routine starts in
        // the first and throws when it is resumed in the second.
        w.step(3);
    };
    EXPECT_DEATH(run(false), "/Car/Gun: Thrower: uncaught exception: vector index 7");
    EXPECT_DEATH(run(true), "/Car/Gun: Thrower: uncaught exception: bad state");
}

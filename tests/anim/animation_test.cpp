#include "headless_world.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/reach_rig.h"
#include "platform/core/registry.h"

#include <gtest/gtest.h>

namespace
{
using namespace platform;

// Stands in for the interface room's image: a fill and a colour keyed by type and field name.
class Gauge final : public Component
{
public:
    float fillAmount = 0;
    Color color;
};

// Counts the clip events that reach it.
class Listener final : public Component
{
public:
    int hits = 0;
    std::vector<int> args;
    void Hit() { ++hits; }
    void HitWith(int v) { args.push_back(v); }
};
} // namespace

GW_COMPONENT(Gauge)
{
    GW_FIELD(fillAmount);
    GW_FIELD(color);
}

GW_COMPONENT(Listener)
{
    GW_OP(Hit);
    GW_OP(HitWith);
}

void register_animation_test_types()
{
    GW_REGISTER(Gauge);
    GW_REGISTER(Listener);
}

namespace
{
struct AnimFixture
{
    HeadlessWorld w;
    Object* o = nullptr;
    Animation* anim = nullptr;
    Listener* listener = nullptr;

    // One object "Thing" with a child "Panel", a Gauge, a Listener and an Animation of `clips`.
    explicit AnimFixture(const std::string& clips, const std::string& extra = "")
    {
        w.dt = 0.25; // exact in binary, so pass boundaries fall on frames
        std::string scene = R"({"objects": [{"name": "Thing", "components": [
            {"type": "Gauge"}, {"type": "Listener"},
            {"type": "Animation", "clips": )" +
                            clips + extra + R"(}],
            "children": [{"name": "Panel"}]}]})";
        EXPECT_TRUE(w.load_text(scene)) << w.all_errors();
        o = w.world.find("Thing");
        if (o)
        {
            anim = o->get_component<Animation>();
            listener = o->get_component<Listener>();
        }
    }
    vec3 pos() const { return o->transform().local_position(); }
};

const char* kMove = R"([{"name": "Move", "wrapMode": "Once", "curves": [
    {"property": "localPosition.x", "keys": [[0, 0, 10, 10], [1, 10, 10, 10]]},
    {"property": "localEulerAngles.y", "keys": [[0, 0, 90, 90], [1, 90, 90, 90]]},
    {"property": "localScale.y", "keys": [[0, 1, 1, 1], [1, 2, 1, 1]]},
    {"path": "Panel", "property": "active", "keys": [[0, 0, 0, "inf"], [0.5, 1]]},
    {"property": "Gauge.fillAmount", "keys": [[0, 0, 1, 1], [1, 1, 1, 1]]},
    {"property": "Gauge.color.a", "keys": [[0, 1, -1, -1], [1, 0, -1, -1]]}],
    "events": [{"time": 0, "function": "Hit"}, {"time": 0.5, "function": "HitWith", "arg": 7}]}])";

TEST(Animation, ClipWritesItsKeyedValuesAtTimes)
{
    AnimFixture f(kMove);
    ASSERT_TRUE(f.anim);
    EXPECT_TRUE(f.anim->is_playing("Move"));
    Object* panel = f.o->find_child("Panel");
    Gauge* gauge = f.o->get_component<Gauge>();
    EXPECT_FALSE(panel->active_self()); // the first frame shows as the clip starts
    f.w.step();                         // 0.25 s
    EXPECT_NEAR(f.pos().x, 2.5f, 1e-4f);
    EXPECT_NEAR(f.o->transform().local_euler_angles().y, 22.5f, 1e-3f);
    EXPECT_NEAR(f.o->transform().local_scale().y, 1.25f, 1e-4f);
    EXPECT_FALSE(panel->active_self());
    EXPECT_NEAR(gauge->fillAmount, 0.25f, 1e-4f);
    EXPECT_NEAR(gauge->color.a, 0.75f, 1e-4f);
    f.w.step(); // 0.5 s
    EXPECT_TRUE(panel->active_self());
    EXPECT_NEAR(f.pos().x, 5, 1e-4f);
    f.w.step(3); // past the end of a Once clip: the last frame stays and playing ends
    EXPECT_NEAR(f.pos().x, 10, 1e-4f);
    EXPECT_NEAR(gauge->fillAmount, 1, 1e-4f);
    EXPECT_FALSE(f.anim->is_playing());
    EXPECT_EQ(f.listener->hits, 1);
    EXPECT_EQ(f.listener->args, std::vector<int>{7});
}

TEST(Animation, WrapModesMapPlayingTimeToClipTime)
{
    struct Case
    {
        const char* mode;
        float x_at_1_25; // after 1.25 s of a 0 -> 1 clip
        bool playing;
    };
    const Case cases[] = {
        {"Once", 1, false}, {"Loop", 0.25f, true}, {"PingPong", 0.75f, true}, {"Clamp", 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        AnimFixture f(std::string(R"([{"name": "A", "wrapMode": ")") + c.mode +
                      R"(", "curves": [{"property": "localPosition.x",
                      "keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}]}])");
        f.w.step(5);
        EXPECT_NEAR(f.pos().x, c.x_at_1_25, 1e-4f);
        EXPECT_EQ(f.anim->is_playing(), c.playing);
    }
}

TEST(Animation, EventsFireOncePerPassAlsoAcrossTheLoopWrap)
{
    struct Case
    {
        const char* mode;
        int hits_at_half; // events at 0.5 in 3 s of a 1 s clip
        int hits_at_start;
        int hits_at_end;
    };
    const Case cases[] = {
        {"Once", 1, 1, 1}, {"Clamp", 1, 1, 1}, {"Loop", 3, 4, 3}, {"PingPong", 3, 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        AnimFixture f(std::string(R"([{"name": "A", "wrapMode": ")") + c.mode +
                      R"(", "length": 1, "events": [{"time": 0.5, "function": "Hit"},
                      {"time": 0, "function": "HitWith", "arg": 0},
                      {"time": 1, "function": "HitWith", "arg": 1}]}])");
        f.w.step(12); // 3 s: the playhead lands exactly on each wrap
        EXPECT_EQ(f.listener->hits, c.hits_at_half);
        EXPECT_EQ(std::count(f.listener->args.begin(), f.listener->args.end(), 0), c.hits_at_start);
        EXPECT_EQ(std::count(f.listener->args.begin(), f.listener->args.end(), 1), c.hits_at_end);
    }

    // A frame longer than a pass still fires each pass's event once.
    AnimFixture f(R"([{"name": "A", "wrapMode": "Loop", "length": 0.1,
                  "events": [{"time": 0.05, "function": "Hit"}]}])");
    f.w.step();
    EXPECT_EQ(f.listener->hits,
              2); // 0.25 s = passes at 0.05 and 0.15, the third at 0.25 is not yet
}

TEST(Animation, PlayByNameRestartsAndUnknownNamesAreFaults)
{
    AnimFixture f(kMove, R"(, "clip": "Move")");
    f.w.step(2);
    EXPECT_NEAR(f.pos().x, 5, 1e-4f);
    EXPECT_EQ(f.listener->hits, 1);
    EXPECT_TRUE(f.anim->play("Move"));
    EXPECT_NEAR(f.pos().x, 0, 1e-4f); // back to the start at once
    f.w.step();
    EXPECT_NEAR(f.pos().x, 2.5f, 1e-4f);
    EXPECT_EQ(f.listener->hits, 2); // the event at 0 fires again for the new pass

    EXPECT_FALSE(f.anim->play("Missing"));
    ASSERT_FALSE(f.w.world.faults().empty());
    EXPECT_NE(f.w.world.faults().back().text.find("no clip \"Missing\""), std::string::npos);
    EXPECT_TRUE(f.anim->is_playing("Move")); // an unknown name leaves the clip playing
}

TEST(Animation, DestroyingThePlayerMidClipLeavesTheObjectAndPose)
{
    AnimFixture f(kMove);
    f.w.step();
    f.w.world.destroy(*f.anim);
    f.w.step(); // still there this frame: it plays on, then goes at the frame's end
    float x = f.pos().x;
    EXPECT_NEAR(x, 5, 1e-4f);
    f.w.step(4);
    EXPECT_EQ(f.pos().x, x);
    EXPECT_EQ(f.o->get_component<Animation>(), nullptr);
    EXPECT_EQ(f.listener->args, std::vector<int>{7}); // fired at 0.5 before it went; no more
    EXPECT_TRUE(f.w.world.faults().empty());
}

TEST(Animation, ClipsLoadFromFilesAndBadClipsAreDataFaults)
{
    set_clip_folder(GW_FIXTURES "/anim");
    AnimFixture f(R"(["anim:blink"])");
    f.w.step(2); // 0.5 s
    EXPECT_NEAR(f.o->transform().local_scale().x, 2, 1e-4f);
    EXPECT_EQ(f.listener->hits, 1);
    EXPECT_TRUE(f.anim->is_playing("blink"));

    struct Case
    {
        const char* clips;
        const char* message;
    };
    const Case cases[] = {
        {R"(["anim:nothing"])", "no clip file"},
        {R"(["anim:../blink"])", "plain file name"},
        {R"([{"curves": [{"property": "localPosition.q", "keys": [[0, 1]]}]}])", "localPosition.q"},
        {R"([{"curves": [{"property": "Gauge.size", "keys": [[0, 1]]}]}])", "no field \"size\""},
        {R"([{"curves": [{"property": "Gauge.color", "keys": [[0, 1]]}]}])", "name a channel"},
        {R"([{"curves": [{"property": "Nothing.x", "keys": [[0, 1]]}]}])", "Nothing.x"},
        {R"([{"wrapMode": "Bounce"}])", "wrapMode"},
        {R"([{"events": [{"time": 1}]}])", "events[0]"},
        {R"([{"length": 0.5, "events": [{"time": 1, "function": "Hit"}]}])", "length"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clips);
        HeadlessWorld w;
        EXPECT_FALSE(w.load_text(std::string(R"({"objects": [{"name": "X", "components": [
            {"type": "Animation", "clips": )") +
                                 c.clips + "}]}]}"));
        EXPECT_NE(w.all_errors().find(c.message), std::string::npos) << w.all_errors();
        EXPECT_NE(w.all_errors().find("Animation.clips[0]"), std::string::npos) << w.all_errors();
    }
    set_clip_folder("assets/anim");
}

TEST(Animation, UnknownEventOperationIsReportedWhenTheClipIsBound)
{
    AnimFixture f(R"([{"name": "A", "length": 1, "events": [{"time": 0.1, "function": "Nope"}]}])");
    ASSERT_FALSE(f.w.world.faults().empty());
    EXPECT_NE(f.w.world.faults().front().text.find("unknown operation \"Nope\""),
              std::string::npos);
    f.w.step(8); // and it plays on without it
}
} // namespace

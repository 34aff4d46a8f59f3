#include "headless_world.h"
#include "platform/anim/animator.h"
#include "platform/anim/reach_rig.h"

#include <gtest/gtest.h>

namespace
{
using namespace platform;

void expect_near(vec3 a, vec3 b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// States: 0 and 4 are poses (y = 0, y = 5), 3 loops x from 0 to 1 in a second.
const char* kCharacter = R"({"objects": [{"name": "Guy", "components": [{"type": "Animator",
    "crossFade": CROSSFADE, "states": [
    {"value": 0, "loop": false, "clip": {"curves": [{"property": "localPosition.y", "keys": [[0, 0]]}]}},
    {"value": 3, "clip": {"curves": [{"property": "localPosition.x", "keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}]}},
    {"value": 4, "loop": false, "clip": {"curves": [{"property": "localPosition.y", "keys": [[0, 5]]}]}}]}]}]})";

struct Character
{
    HeadlessWorld w;
    Object* guy = nullptr;
    Animator* animator = nullptr;
    explicit Character(const char* cross_fade)
    {
        w.dt = 0.25;
        std::string scene = kCharacter;
        scene.replace(scene.find("CROSSFADE"), 9, cross_fade);
        EXPECT_TRUE(w.load_text(scene)) << w.all_errors();
        guy = w.world.find("Guy");
        animator = guy ? guy->get_component<Animator>() : nullptr;
    }
    vec3 pos() const { return guy->transform().local_position(); }
};

TEST(Animator, SwitchesStatesOnTheAnimParameter)
{
    Character c("0");
    ASSERT_TRUE(c.animator);
    c.guy->transform().set_local_position({0, 9, 0});
    c.w.step();
    EXPECT_EQ(c.animator->state_value(), 0); // "Anim" starts at 0
    EXPECT_EQ(c.pos().y, 0);

    c.animator->set_integer("Anim", 3);
    c.w.step(); // the loop starts at its first frame
    EXPECT_EQ(c.animator->state_value(), 3);
    EXPECT_NEAR(c.pos().x, 0, 1e-5f);
    c.w.step(5); // 1.25 s into the loop
    EXPECT_NEAR(c.pos().x, 0.25f, 1e-4f);

    c.animator->set_integer("Anim", 4);
    c.w.step();
    EXPECT_EQ(c.pos().y, 5);
    c.animator->set_integer("Anim", 9); // no such state: the present one stays
    c.w.step();
    EXPECT_EQ(c.animator->state_value(), 4);
    EXPECT_EQ(c.animator->get_integer("Anim"), 9);
}

TEST(Animator, DisabledKeepsThePose)
{
    Character c("0");
    c.animator->set_integer("Anim", 3);
    c.w.step(3); // x = 0.5
    c.animator->set_enabled(false);
    c.w.step(2);
    EXPECT_NEAR(c.pos().x, 0.5f, 1e-4f);
    c.guy->transform().set_local_position({7, 7, 7}); // physics or code may move it now
    c.animator->set_integer("Anim", 4);
    c.w.step();
    expect_near(c.pos(), {7, 7, 7});
    c.animator->set_enabled(true);
    c.w.step();
    EXPECT_EQ(c.pos().y, 5);
}

TEST(Animator, CrossFadesIntoTheNewState)
{
    Character c("0.5");
    c.animator->set_integer("Anim", 4);
    c.w.step(2);
    EXPECT_EQ(c.pos().y, 5);
    c.animator->set_integer("Anim", 0);
    c.w.step(); // the fade starts from the pose as it stands
    EXPECT_NEAR(c.pos().y, 5, 1e-4f);
    c.w.step();
    EXPECT_NEAR(c.pos().y, 2.5f, 1e-4f);
    c.w.step();
    EXPECT_NEAR(c.pos().y, 0, 1e-4f);
}

// A two-bone arm from the shoulder at the origin along +x (unit bones), a target and a head.
const char* kRig = R"({"objects": [
    {"name": "Shoulder", "id": "shoulder", "children": [
        {"name": "Elbow", "id": "elbow", "transform": {"position": [1, 0, 0]}, "children": [
            {"name": "Hand", "id": "hand", "transform": {"position": [1, 0, 0]}}]}]},
    {"name": "Hint", "id": "hint", "transform": {"position": [1, 0, -1]}},
    {"name": "Target", "id": "target", "transform": {"position": [1, 1, 0]}},
    {"name": "Head", "id": "head", "transform": {"position": [0, 3, 0]}},
    {"name": "Rig", "components": [{"type": "ReachRig",
        "limbs": [{"root": "#shoulder", "mid": "#elbow", "tip": "#hand", "target": "#target",
                   "hint": "#hint"}],
        "aims": [{"bone": "#head", "target": "#target"}]}]}]})";

TEST(ReachRig, PutsTheHandOnAReachableTargetAndPointsAtAnUnreachableOne)
{
    HeadlessWorld w;
    ASSERT_TRUE(w.load_text(kRig)) << w.all_errors();
    Object* hand = w.world.find("Hand");
    Object* target = w.world.find("Target");
    Object* head = w.world.find("Head");
    w.step();
    expect_near(hand->transform().position(), {1, 1, 0});
    EXPECT_LT(w.world.find("Elbow")->transform().position().z, 0); // bent towards the hint
    expect_near(head->transform().forward(), glm::normalize(vec3(1, -2, 0)));

    target->transform().set_position({0, 10, 0});
    w.step();
    expect_near(hand->transform().position(), {0, 2, 0}); // straight, as far as it goes
    expect_near(w.world.find("Elbow")->transform().position(), {0, 1, 0});
    w.step(3); // and it stays there, frame after frame
    expect_near(hand->transform().position(), {0, 2, 0});

    // A destroyed target leaves the last pose; nothing breaks.
    w.world.destroy(*target);
    w.step(2);
    expect_near(hand->transform().position(), {0, 2, 0});
    EXPECT_TRUE(w.world.faults().empty());
}
} // namespace

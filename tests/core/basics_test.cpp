/*
 * Pins down the basic rules the rest of the platform builds on: rotations and parenting, object
 * lookup and lifetime, random ranges, text formats and the world state hash. The object tests
 * build small scenes by hand in a headless world, then change flags, parents or lifetimes and ask
 * the lookups again. Where the moment of a change matters, a step closes the frame, since ordinary
 * destruction takes effect only then.
 */
#include "headless_world.h"
#include "platform/core/format.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/state_hash.h"
#include "test_components.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace platform;

TEST(Transform, EulerAnglesReadBackInZeroTo360)
{
    // Each pair is the yaw put in and the yaw read back: -10 gains a full turn and becomes 350,
    // 370 loses one and becomes 10, and -360 comes back as 0.
    constexpr std::pair<float, float> cases[] = {
        {-10, 350}, {0, 0}, {90, 90}, {370, 10}, {-360, 0}};
    for (auto [yaw, read_back] : cases)
    {
        SCOPED_TRACE(yaw);
        vec3 e = euler_angles(euler(0, yaw, 0));
        EXPECT_NEAR(e.y, read_back, 1e-3f);
        EXPECT_NEAR(e.x, 0, 1e-3f);
        EXPECT_NEAR(e.z, 0, 1e-3f);
    }
    vec3 e = euler_angles(euler(30, 45, 60)); // roll, then pitch, then yaw round trip
    EXPECT_NEAR(e.x, 30, 1e-3f);
    EXPECT_NEAR(e.y, 45, 1e-3f);
    EXPECT_NEAR(e.z, 60, 1e-3f);
}

TEST(Transform, LeftHandedAxesLookAtAndParenting)
{
    // A yaw of 90 turns forward (+z) to the right (+x).
    vec3 f = euler(0, 90, 0) * kForward;
    EXPECT_NEAR(f.x, 1, 1e-5f);
    HeadlessWorld w;
    Object& a = w.world.create_object("A");
    a.transform().set_position(vec3(0, 0, 0));
    a.transform().look_at(vec3(0, 0, -5));
    // The target lies straight behind the default forward of +z, so facing it takes half a turn.
    EXPECT_NEAR(a.transform().euler_angles().y, 180, 1e-3f);

    Object& parent = w.world.create_object("P");
    parent.transform().set_position(vec3(10, 0, 0));
    parent.transform().set_rotation(euler(0, 90, 0));
    Object& child = w.world.create_object("C");
    child.transform().set_position(vec3(10, 0, 5));
    child.set_parent(&parent, true); // keeps its world pose
    EXPECT_NEAR(child.transform().position().z, 5, 1e-4f);
    // The parent's yaw of 90 points its own right (+x) along world -z. The child sits 5 along
    // world +z from it, which is -5 on the parent's x axis.
    EXPECT_NEAR(child.transform().local_position().x, -5, 1e-4f);
    child.set_parent(nullptr, true);
    EXPECT_NEAR(child.transform().position().x, 10, 1e-4f);
    // An object that leaves its parent joins the end of the root list.
    EXPECT_EQ(w.world.roots().back(), &child);
}

TEST(Transform, LerpsClampAndMoveTowardsStops)
{
    // The factor is held to 0 to 1; unclamped, 1.5 would give 15.
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(lerp(0.0f, 10.0f, -1.0f), 0.0f);
    // A step of 5 is longer than the distance of 1, so the result is the target itself, not a
    // point beyond it.
    EXPECT_FLOAT_EQ(move_towards(0.0f, 1.0f, 5.0f), 1.0f);
    vec3 m = move_towards(vec3(0), vec3(10, 0, 0), 3);
    EXPECT_FLOAT_EQ(m.x, 3);
    // The quaternion takes w first, so this one is no rotation, and halfway to a yaw of 90 is 45.
    quat half = slerp(quat(1, 0, 0, 0), euler(0, 90, 0), 0.5f);
    EXPECT_NEAR(euler_angles(half).y, 45, 1e-3f);
}

TEST(Objects, HierarchyActiveFlagsAndLookups)
{
    HeadlessWorld w;
    Object& root = w.world.create_object("Root");
    Object& mid = w.world.create_object("Mid", &root);
    Object& leaf = w.world.create_object("Leaf", &mid);
    auto* top = root.add_component<coretest::Recorder>();
    auto* deep = leaf.add_component<coretest::Recorder>();
    EXPECT_EQ(leaf.get_component_in_parent<coretest::Recorder>(), deep); // self first
    EXPECT_EQ(mid.get_component_in_parent<coretest::Recorder>(), top);
    EXPECT_EQ(leaf.path(), "/Root/Mid/Leaf");
    EXPECT_EQ(root.find_child("Mid/Leaf"), &leaf);
    EXPECT_EQ(mid.sibling_index(), 0);

    mid.set_active(false);
    // Switching off a parent leaves the child's own flag alone; only the combined state changes,
    // so the child comes back with its parent.
    EXPECT_TRUE(leaf.active_self());
    EXPECT_FALSE(leaf.active_in_hierarchy());
    std::vector<coretest::Recorder*> found;
    root.get_components_in_children(found);
    EXPECT_EQ(found.size(), 1u); // inactive descendants skipped
    found.clear();
    root.get_components_in_children(found, true);
    EXPECT_EQ(found.size(), 2u);
    std::vector<coretest::Recorder*> all;
    w.world.find_objects_of_type(all);
    // The world lookup leaves out the recorder under the inactive object as well, so just the
    // root's is found.
    EXPECT_EQ(all.size(), 1u);
    mid.set_active(true);
    EXPECT_TRUE(leaf.active_in_hierarchy());

    Object& cam = w.world.create_object("Camera");
    cam.tag = "MainCamera";
    EXPECT_EQ(w.world.find_with_tag("MainCamera"), &cam);
}

// A kind several types share comes back in the order its components joined the scene, whatever
// their types; disabled, inactive and destroyed ones are left out, copies and late additions join.
TEST(Objects, LookUpsByKindKeepTheSceneOrderAcrossTypes)
{
    HeadlessWorld w;
    Object& a = w.world.create_object("A");
    Object& b = w.world.create_object("B");
    Component* a_plain = a.add_component<coretest::Plain>();
    Component* b_rec = b.add_component<coretest::Recorder>();
    Component* a_rec = a.add_component<coretest::Recorder>();
    Object& tpl = w.world.create_template("T");
    tpl.add_component<coretest::Needy>(); // templates are never found
    Object& copy = w.world.instantiate(tpl);
    Component* b_plain = b.add_component<coretest::Plain>();
    // Lists what the lookup finds as object:type pairs, so one string comparison checks both
    // membership and order.
    auto names = [&] {
        std::vector<Component*> found;
        w.world.find_objects_of_type(found);
        std::string s;
        for (Component* c : found)
            s += c->object().name + ":" + c->type().name + " ";
        return s;
    };
    // The order is that of the components, not of the objects: A's recorder was added after B's
    // and so comes after it, although A is the older object.
    EXPECT_EQ(names(), "A:Plain B:Recorder A:Recorder T(Clone):Needy B:Plain ");
    EXPECT_EQ(w.world.find_object_of_type<Component>(), a_plain);

    a_plain->set_enabled(false);
    EXPECT_EQ(w.world.find_object_of_type<Component>(), b_rec);
    b.set_active(false);
    EXPECT_EQ(names(), "A:Recorder T(Clone):Needy ");
    // Switched back on, B's components return to their old places in the order and are not added
    // at the end.
    b.set_active(true);
    w.world.destroy(*a_rec);
    w.world.destroy(copy);
    EXPECT_EQ(names(), "B:Recorder A:Recorder T(Clone):Needy B:Plain "); // until the frame ends
    w.step();
    // A's plain component still exists but was disabled above, so only B's two are left.
    EXPECT_EQ(names(), "B:Recorder B:Plain ");
    std::vector<coretest::Plain*> plains;
    w.world.find_objects_of_type(plains);
    ASSERT_EQ(plains.size(), 1u);
    EXPECT_EQ(plains[0], b_plain);
}

// A live object parked under a template and brought back is one object again, not two: it is
// found and updated once, and its destruction frees it once.
TEST(Objects, ALiveObjectMovedUnderATemplateAndBackJoinsTheSceneOnce)
{
    HeadlessWorld w;
    Object& tpl = w.world.create_template("T");
    Object& home = w.world.create_object("Home");
    Object& o = w.world.create_object("O", &home);
    auto* r = o.add_component<coretest::Recorder>();
    r->label = "o";
    w.step();
    o.set_parent(&tpl);
    EXPECT_EQ(w.world.find_object_of_type<coretest::Recorder>(), nullptr);
    o.set_parent(&home);
    EXPECT_TRUE(o.active_in_hierarchy());
    std::vector<coretest::Recorder*> found;
    w.world.find_objects_of_type(found);
    EXPECT_EQ(found, std::vector<coretest::Recorder*>{r});
    // Drops the entries of the earlier step, so the count below covers one frame. An object listed
    // twice would be updated twice.
    coretest::journal().clear();
    w.step();
    EXPECT_EQ(std::count(coretest::journal().begin(), coretest::journal().end(), "o:update"), 1);

    o.set_parent(&tpl); // destroyed while parked: its storage goes once, with the frame's lists
    w.world.destroy_immediate(o);
    w.step();
    EXPECT_EQ(w.world.find_object_of_type<coretest::Recorder>(), nullptr);
}

TEST(Random, IntegerRangeNeverYieldsItsTopAndSeedsRepeat)
{
    Random r(42);
    bool saw_low = false;
    // The range has only four values, 3 to 6, so this many draws would almost surely show the top
    // if it could come up.
    for (int i = 0; i < 20000; ++i)
    {
        int v = r.range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        saw_low = saw_low || v == 3;
    }
    EXPECT_TRUE(saw_low);
    // An empty range gives back its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
    Random a(7), b(7);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.next_u32(), b.next_u32());
    for (int i = 0; i < 1000; ++i)
    {
        float f = a.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        // Unlike the integer range, the float range may yield its upper bound.
        ASSERT_LE(f, 1.0f);
        ASSERT_NEAR(glm::length(a.on_unit_sphere()), 1.0f, 1e-5f);
    }
}

TEST(Format, CompositeFormats)
{
    EXPECT_EQ(format_two_digits(5), "05");
    // Two digits are a minimum width; longer numbers are not cut.
    EXPECT_EQ(format_two_digits(123), "123");
    // Seconds are cut down, not rounded: 65.7 shows as 01:05, and 59.99 stays at 00:59 and does
    // not jump to 01:00.
    EXPECT_EQ(format_minutes_seconds(65.7f), "01:05");
    EXPECT_EQ(format_minutes_seconds(59.99f), "00:59");
    EXPECT_EQ(format_minutes_seconds(60.0f), "01:00");
    // The frame rate, by contrast, is rounded to the nearest whole number.
    EXPECT_EQ(format_fps(59.5f), "(60 fps)");
    EXPECT_EQ(format_fps(59.4f), "(59 fps)");
    // Whole numbers carry no decimal point, and 1234567 is written out in full, where printf's
    // plain %g would switch to an exponent.
    const std::pair<float, const char*> general[] = {
        {60.0f, "60"}, {-10.0f, "-10"}, {12.5f, "12.5"}, {0.1f, "0.1"}, {1234567.0f, "1234567"}};
    for (auto [v, text] : general)
        EXPECT_EQ(format_general(v), text);
}

// References side by side hash as whether each still reaches its target, not as the handle
// numbers: those depend on what the process made before.
TEST(StateHash, ReferencesHashAsWhetherEachReachesItsTargetAndTheFieldsAfterThemStillCount)
{
    HeadlessWorld w;
    Object& a = w.world.create_object("A");
    Object& b = w.world.create_object("B");
    auto* rec = b.add_component<coretest::Recorder>();
    auto* linker = w.world.create_object("L").add_component<coretest::Linker>();
    std::vector<uint64_t> seen;
    // Runs through all four combinations of set and empty references and ends with both set, the
    // state the checks after the loop start from.
    for (bool target : {false, true})
        for (bool recorder : {false, true})
        {
            linker->target = target ? &a : nullptr;
            linker->recorder = recorder ? rec : nullptr;
            seen.push_back(hash_world_state(w.world));
        }
    // std::unique only drops equal neighbours, so the hashes are sorted first to bring any
    // duplicates together.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "two of the four alike";

    const uint64_t at_a = hash_world_state(w.world);
    linker->target = &b;
    // The target is now a different live object, but it is still reached, so the hash must not
    // change.
    EXPECT_EQ(hash_world_state(w.world), at_a);
    // A plain value beside the references must still change the hash, which shows that hashing
    // does not stop at them.
    linker->speed = 2;
    EXPECT_NE(hash_world_state(w.world), at_a);
}

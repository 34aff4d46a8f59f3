/*
 * Checks the two ways objects come into a world: copying with instantiate, and loading from scene
 * text, a fixture file or an AssetLibrary. The copy tests build a source tree, instantiate it and
 * compare references, fields, shape and activity with the source, often over several rounds, since
 * later copies reuse what earlier ones set up or left behind. The load tests look at the
 * components a scene produced, at the message a refused scene leaves, or at a dump that is read
 * back. A fresh world per test keeps objects and errors apart.
 */
#include "headless_world.h"
#include "platform/core/services.h"
#include "test_components.h"

#include <gtest/gtest.h>

using namespace platform;
using coretest::Linker;
using coretest::Plain;
using coretest::Recorder;

// One reference of each sort is tried: to an object, to a component, and a list that holds an
// outside object, the tree's own root and null.
TEST(Copy, ReferencesInsideTheTreeAreRemappedAndOutsideOnesKept)
{
    HeadlessWorld w;
    // The "#gun" form finds an object by its id, and "#gun/Recorder" finds a component on that
    // object. Brain links to its sibling Gun, so remapping has to work across the tree and not
    // just below the component's own object.
    ASSERT_TRUE(w.load_text(R"({"objects": [
        {"name": "Outside", "id": "out", "components": [{"type": "Recorder"}]},
        {"name": "Car", "id": "car", "active": true, "children": [
            {"name": "Gun", "id": "gun", "components": [{"type": "Recorder", "label": "gun"}]},
            {"name": "Brain", "components": [{"type": "Linker", "target": "#gun",
                "recorder": "#gun/Recorder", "list": ["#out", "#car", null]}]}]}]})"))
        << w.all_errors();
    Object* car = w.world.find("Car");
    Object* outside = w.world.find("Outside");
    ASSERT_TRUE(car && outside);
    Object& copy = w.world.instantiate(*car, vec3(5, 0, 0), quat(1, 0, 0, 0));
    // The look-ups start from the copy, because the original's children have the same names and a
    // search of the world could return either.
    auto* link = copy.find_child("Brain")->get_component<Linker>();
    Object* copy_gun = copy.find_child("Gun");
    // Comparing pointers is what matters here: a reference left unmapped would lead to the
    // original Gun, which has the same name and label and would pass a comparison of values.
    EXPECT_EQ(link->target.get(), copy_gun);
    EXPECT_EQ(link->recorder.get(), copy_gun->get_component<Recorder>());
    EXPECT_EQ(copy_gun->get_component<Recorder>()->label, "gun");
    ASSERT_EQ(link->list.size(), 3u);
    EXPECT_EQ(link->list[0].get(), outside); // outside the tree: unchanged
    EXPECT_EQ(link->list[1].get(), &copy);   // the root itself: the copy's root
    EXPECT_FALSE(link->list[2]);
    // The original is untouched.
    auto* orig = car->find_child("Brain")->get_component<Linker>();
    EXPECT_EQ(orig->target.get(), car->find_child("Gun"));
}

// Copies reuse the lists and texts of destroyed copies: what a copy holds must still be its own
// template's, whatever the copies before it held.
TEST(Copy, OnTheStorageOfDestroyedCopiesHoldsOnlyItsOwnTemplatesValues)
{
    HeadlessWorld w;
    // The two sources differ in everything that could be left over: Long has four children, long
    // texts and a list of four; Short has one child, a one-letter label, no tune of its own and a
    // list of one.
    ASSERT_TRUE(w.load_text(R"({"objects": [
        {"name": "Outside", "id": "out"},
        {"name": "Long", "id": "long", "children": [
            {"name": "A", "components": [{"type": "Recorder", "label": "a label too long for a short text",
                "tune": "a tune of its own, longer than a short text"}]},
            {"name": "B"}, {"name": "C"},
            {"name": "Brain", "components": [{"type": "Linker", "list": ["#out", "#long", "#out", "#long"]}]}]},
        {"name": "Short", "id": "short", "children": [
            {"name": "Brain", "components": [{"type": "Recorder", "label": "s"},
                {"type": "Linker", "list": ["#short"]}]}]}]})"))
        << w.all_errors();
    Object* long_one = w.world.find("Long");
    Object* short_one = w.world.find("Short");
    Object* outside = w.world.find("Outside");
    ASSERT_TRUE(long_one && short_one && outside);
    // An ASSERT in these lambdas leaves only the lambda, not the test, and needs it to return
    // void. The loop below goes on after such a failure.
    auto check_long = [&](Object& copy) {
        ASSERT_EQ(copy.child_count(), 4);
        EXPECT_EQ(copy.find_child("A")->get_component<Recorder>()->label,
                  "a label too long for a short text");
        EXPECT_EQ(copy.find_child("A")->get_component<Recorder>()->tune,
                  "a tune of its own, longer than a short text");
        const auto& list = copy.find_child("Brain")->get_component<Linker>()->list;
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[0].get(), outside);
        EXPECT_EQ(list[1].get(), &copy);
    };
    auto check_short = [&](Object& copy) {
        ASSERT_EQ(copy.child_count(), 1);
        Object* brain = copy.find_child("Brain");
        ASSERT_EQ(brain->components().size(), 2u);
        EXPECT_EQ(brain->get_component<Recorder>()->label, "s");
        // Short's scene text sets no tune, so its copy must show the default. Long's tune
        // appearing here would mean that a text from a destroyed copy had been kept.
        EXPECT_EQ(brain->get_component<Recorder>()->tune,
                  "a default tune, longer than a short text");
        const auto& list = brain->get_component<Linker>()->list;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].get(), &copy);
    };
    // The order makes storage change hands: b, a Short, follows a destroyed Long, and c, a Long,
    // is made while b still lives. From the second round on, a follows destroyed copies of both
    // sources.
    for (int round = 0; round < 3; ++round)
    {
        Object& a = w.world.instantiate(*long_one);
        check_long(a);
        w.world.destroy(a);
        // destroy takes effect at the end of a frame, so a frame has to run before b can be given
        // what a held.
        w.world.frame(1.0 / 60);
        Object& b = w.world.instantiate(*short_one);
        check_short(b);
        Object& c = w.world.instantiate(*long_one);
        check_long(c);
        w.world.destroy(b);
        w.world.destroy(c);
        w.world.frame(1.0 / 60);
    }
}

// A template is copied the way it was the first time until it changes shape; every change must
// show in the next copy, with references into it remapped.
TEST(Copy, ATemplateThatChangesShapeIsCopiedAsItIsNow)
{
    HeadlessWorld w;
    World& world = w.world;
    Object& tmpl = world.create_template("T");
    Object& a = world.create_dormant("A", &tmpl);
    auto* rec_a = static_cast<Recorder*>(world.add_component_dormant(a, type_of<Recorder>()));
    auto* link = static_cast<Linker*>(world.add_component_dormant(tmpl, type_of<Linker>()));
    // Both links point into the template, at child A and at A's Recorder, so both must be remapped
    // in each copy for as long as A stays a child.
    link->target = Ref<Object>(a);
    link->recorder = Ref<Recorder>(rec_a);
    Object& first = world.instantiate(tmpl);
    ASSERT_EQ(first.child_count(), 1);
    EXPECT_EQ(first.get_component<Linker>()->target.get(), first.child(0));

    Object& b = world.create_dormant("B", &tmpl);
    world.add_component_dormant(b, type_of<Plain>());
    // B was added after A and now moves in front of it. A copy that still went by the old
    // positions would take child 0 for A and send references to the wrong child.
    b.set_sibling_index(0);
    // The list names the new child and the template's own root; in the copy, the second entry has
    // to become the copy itself.
    link->list = {Ref<Object>(b), Ref<Object>(tmpl)};
    link->target = Ref<Object>(b);
    Object& second = world.instantiate(tmpl);
    ASSERT_EQ(second.child_count(), 2);
    EXPECT_EQ(second.child(0)->name, "B");
    EXPECT_NE(second.child(0)->get_component<Plain>(), nullptr);
    auto* copied = second.get_component<Linker>();
    EXPECT_EQ(copied->target.get(), second.child(0));
    // recorder has not been written since the first copy, but A is now child 1, so even an
    // unchanged reference must be remapped by the new order.
    EXPECT_EQ(copied->recorder.get(), second.child(1)->get_component<Recorder>());
    ASSERT_EQ(copied->list.size(), 2u);
    EXPECT_EQ(copied->list[0].get(), second.child(0));
    EXPECT_EQ(copied->list[1].get(), &second);

    // No frame runs before the next instantiate, so A has to go at once; a plain destroy would
    // leave it in the template until the end of a frame.
    world.destroy_immediate(a);
    b.set_parent(&world.template_holder()); // a template of its own
    world.add_component_dormant(tmpl, type_of<Plain>());
    Object& third = world.instantiate(tmpl);
    // A was destroyed and B moved out, so the third copy has no children, after one in the first
    // and two in the second.
    EXPECT_EQ(third.child_count(), 0);
    // The two are the Linker from the start and the Plain added just above.
    EXPECT_EQ(third.components().size(), 2u);
    EXPECT_FALSE(third.get_component<Linker>()->recorder); // its target went with A
    // B left the template: references to it are to something outside, and stay.
    EXPECT_EQ(third.get_component<Linker>()->target.get(), &b);
}

// Registered fields are copied; what a type keeps beside them starts as a new component's, even
// where it lies between registered fields.
TEST(Copy, OnlyRegisteredFieldsAreCopied)
{
    HeadlessWorld w;
    Object& tmpl = w.world.create_template("T");
    auto* r = static_cast<Recorder*>(w.world.add_component_dormant(tmpl, type_of<Recorder>()));
    r->label = "copied";
    r->counter = 7;
    r->spawn = 3; // right after counter, not registered
    r->pushed = vec3(1, 2, 3);
    // The first round settles how this template is copied and the second reuses that. Neither may
    // carry spawn along, though it lies between two fields that are copied.
    for (int round = 0; round < 2; ++round)
    {
        auto* c = w.world.instantiate(tmpl).get_component<Recorder>();
        EXPECT_EQ(c->label, "copied");
        EXPECT_EQ(c->counter, 7);
        EXPECT_EQ(c->spawn, 0);
        EXPECT_EQ(c->pushed, vec3(0));
    }
}

// Types without awake or enable hooks wake without any callback: their copies' activity, start
// and look-ups must be what the same copy of types with hooks gets.
TEST(Copy, CopiesOfQuietTypesWakeAsOthersDo)
{
    HeadlessWorld w;
    Object& tmpl = w.world.create_template("T");
    w.world.add_component_dormant(tmpl, type_of<Linker>());
    // Off is switched off inside an active template, so a copy has one Linker that wakes and one
    // that stays asleep.
    Object& off = w.world.create_dormant("Off", &tmpl);
    off.set_active(false);
    w.world.add_component_dormant(off, type_of<Linker>());
    // Copies go to three places: the top of the world, under an active parent and under an
    // inactive one. Under Sleeping even the copy's root must stay inactive.
    Object& holder = w.world.create_object("Holder");
    Object& sleeping = w.world.create_object("Sleeping");
    sleeping.set_active(false);
    for (int round = 0; round < 3; ++round) // the first copy finds out that Linker is quiet
    {
        Object& top = w.world.instantiate(tmpl, vec3(0), quat(1, 0, 0, 0));
        Object& under = w.world.instantiate(tmpl, holder);
        Object& asleep = w.world.instantiate(tmpl, sleeping);
        for (Object* copy : {&top, &under})
        {
            EXPECT_TRUE(copy->active_in_hierarchy());
            EXPECT_TRUE(copy->get_component<Linker>()->is_active_and_enabled());
            EXPECT_FALSE(copy->child(0)->active_in_hierarchy());
        }
        EXPECT_FALSE(asleep.active_in_hierarchy());
        std::vector<Linker*> found;
        w.world.find_objects_of_type(found);
        // top and under count with one active Linker each: 1 + 1 = 2. Their Off children, the copy
        // under Sleeping and the template itself are not found.
        EXPECT_EQ(found.size(), 2u);
        // Switching Off on in one copy brings its Linker into the search: 2 + 1 = 3.
        top.child(0)->set_active(true);
        found.clear();
        w.world.find_objects_of_type(found);
        EXPECT_EQ(found.size(), 3u);
        w.world.destroy(top);
        w.world.destroy(under);
        w.world.destroy(asleep);
        // The three destroys are carried out in this frame, so the next round counts from zero
        // again.
        w.step();
        found.clear();
        w.world.find_objects_of_type(found);
        EXPECT_TRUE(found.empty());
    }
}

TEST(Copy, UnderAParentKeepsTheLocalPose)
{
    HeadlessWorld w;
    Object& parent = w.world.create_object("P");
    parent.transform().set_position(vec3(10, 0, 0));
    Object& tmpl = w.world.create_template("T");
    tmpl.transform().set_local_position(vec3(1, 0, 0));
    Object& copy = w.world.instantiate(tmpl, parent);
    EXPECT_EQ(copy.parent(), &parent);
    // The template's position (1, 0, 0) is read as local to the parent at x = 10, so the copy
    // stands at 10 + 1 = 11 in the world.
    EXPECT_NEAR(copy.transform().position().x, 11, 1e-5);
}

// Values in the fixture scene come from three layers: a base template, one derived from it and the
// placement in the scene. A later layer replaces just the fields it names, which is why HardCar
// has a counter of its own but the label of the base.
TEST(Load, TemplatesDeriveAndPlacementsOverride)
{
    HeadlessWorld w;
    ASSERT_TRUE(w.load("scenes/derived.json")) << w.all_errors();
    Object* a = w.world.find("EasyCar");
    Object* b = w.world.find("HardCar");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->find_child("Body")->get_component<Recorder>()->counter, 10);   // from the base
    EXPECT_EQ(b->find_child("Body")->get_component<Recorder>()->counter, 30);   // derived
    EXPECT_EQ(b->find_child("Body")->get_component<Recorder>()->label, "body"); // kept
    EXPECT_NEAR(b->transform().position().x, 4, 1e-6);                          // placement
    // A template reference resolves to the template itself, which never wakes.
    auto* l = w.world.find("Spawner")->get_component<Linker>();
    ASSERT_TRUE(l->target);
    EXPECT_TRUE(l->target->is_template());
    EXPECT_FALSE(l->target->active_in_hierarchy());
}

// Each scene is wrong in one way. The expected text is searched for inside the message, so a case
// may give just the part that matters: "below minimum" stops before the number, and others leave
// out the object's path.
TEST(Load, BadDataIsRefusedWithTheFieldNamed)
{
    struct Case
    {
        const char* name;
        const char* scene;
        const char* expect; // in the one message
    };
    // Errors in lists carry the position, as in "list[0]" for the missing "#gun9". The bad index
    // case asks for entry 2 of a list that holds one entry, where 0 would be the only index that
    // fits.
    const Case cases[] = {
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "lable": "x"}]}]})",
         "inline.json: /A: Recorder.lable: unknown field \"lable\""},
        {"unknown component",
         R"({"objects": [{"name": "A", "components": [{"type": "Recorderr"}]}]})",
         "unknown component type \"Recorderr\""},
        {"wrong type",
         R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "counter": "ten"}]}]})",
         "/A: Recorder.counter: wrong type: expected an integer"},
        {"text with a literal default given a number",
         R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "tune": 5}]}]})",
         "/A: Recorder.tune: wrong type: expected a text"},
        {"missing reference",
         R"({"objects": [{"name": "A", "components": [{"type": "Linker", "list": ["#gun9"]}]}]})",
         "/A: Linker.list[0]: no object \"#gun9\""},
        {"bad index",
         R"({"objects": [{"name": "A", "components": [{"type": "Linker", "index": 2, "list": [null]}]}]})",
         "/A: Linker.index: bad index 2 into list"},
        {"required missing", R"({"objects": [{"name": "A", "components": [{"type": "Needy"}]}]})",
         "/A: Needy.must: missing reference"},
        {"below minimum",
         R"({"objects": [{"name": "A", "components": [{"type": "Linker", "speed": -1}]}]})",
         "/A: Linker.speed: value"},
        {"component of the wrong kind",
         R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Plain"},
            {"type": "Linker", "recorder": "#a"}]}]})",
         "Linker.recorder: \"#a\" has no component of the kind"},
        {"unknown template", R"({"objects": [{"prefab": "nope"}]})", "no template \"nope\""},
        {"bad layer", R"({"objects": [{"name": "A", "layer": 40}]})", "/A: layer: bad index"},
        {"not json", R"({"objects": [)", "inline.json: not valid JSON"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This world hides the outer one, so the errors and objects of one case cannot reach the
        // next.
        HeadlessWorld w;
        // Counted before the load and not taken to be zero, so the check holds whatever a new
        // world contains of its own.
        size_t before = w.world.object_count();
        EXPECT_FALSE(w.load_text(c.scene));
        ASSERT_FALSE(w.errors.empty());
        EXPECT_NE(w.all_errors().find(c.expect), std::string::npos) << w.all_errors();
        EXPECT_EQ(w.world.object_count(), before); // nothing half-loaded stays
        EXPECT_TRUE(w.world.roots().empty());
    }
}

TEST(Load, DebugDumpReadsBackAsTheSameScene)
{
    HeadlessWorld w;
    ASSERT_TRUE(w.load("scenes/derived.json")) << w.all_errors();
    std::string dump = dump_scene(w.world);
    EXPECT_NE(dump.find("\"counter\": 30"), std::string::npos);
    EXPECT_NE(dump.find("\"/Templates/TestCarHard\""),
              std::string::npos); // a template reference by path
    // Values (not references) load back unchanged into a fresh world.
    HeadlessWorld again;
    // One tree's dump is wrapped in an "objects" list to make a scene of it. Dumping the reloaded
    // tree must give the same text to the letter, which compares all the dumped values at once
    // without naming them.
    std::string values_only = dump_tree(*w.world.find("HardCar"));
    ASSERT_TRUE(again.load_text("{\"objects\": [" + values_only + "]}")) << again.all_errors();
    EXPECT_EQ(dump_tree(*again.world.find("HardCar")), values_only);
}

TEST(Load, OneLibraryServesWorldsOneAfterAnother)
{
    // The library outlives both worlds. Whatever it keeps from the first build must still be
    // usable after that world is gone at the end of round 0.
    AssetLibrary library(GW_FIXTURES);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // Declared before the world that is built on it, so it is destroyed after that world.
        Services services;
        World world{services};
        std::vector<std::string> errors;
        ASSERT_TRUE(library.build_scene_file(
            world, std::string(GW_FIXTURES) + "/scenes/derived.json", errors))
            << (errors.empty() ? "" : errors[0]);
        // 30 is the derived template's counter, so the second world must get the override as the
        // first did.
        EXPECT_EQ(
            world.find("HardCar")->find_child("Body")->get_component<coretest::Recorder>()->counter,
            30);
    }
}

/*
 * Builds small worlds in code, advances them in steps of 0.02 s and compares positions,
 * velocities, contact callbacks and query results with numbers worked out by hand. PhysicsScene
 * makes the objects and attaches colliders and bodies; ContactRecorder components log what the
 * simulation tells them, and told() turns a log into one string to compare. Falling bodies are
 * given enough steps to settle, while the query tests write transforms and read again without a
 * step in between. Layer settings and scene data are loaded from JSON, and a refused project file
 * must leave the earlier settings whole.
 */
#include "headless_world.h"
#include "platform/core/load_context.h"
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/core/state_hash.h"
#include "platform/core/world.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics.h"
#include "platform/physics/wheel_collider.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace platform;

namespace
{
// Writes down every contact callback its object receives; may destroy on the first one.
class ContactRecorder final : public Component
{
public:
    // Holds copies of names and numbers, not pointers, because the objects in a callback may be
    // destroyed before the test reads the log.
    struct Entry
    {
        bool trigger;
        std::string other;      // the other collider's object
        std::string other_body; // the other body's object, "" when static
        vec3 normal{0};
        int points = 0;
    };
    std::vector<Entry> entries;
    // Both flags may be set at once; they are acted on after the entry is written, so the touch
    // that ends an object is logged first.
    bool destroy_self = false;
    bool destroy_other = false;

private:
    void on_collision_enter(const Collision& c) override
    {
        entries.push_back({false, c.object->name, c.rigidbody ? c.rigidbody->object().name : "",
                           c.contacts.empty() ? vec3(0) : c.contacts[0].normal,
                           static_cast<int>(c.contacts.size())});
        // With a child collider the collider's object and the body's object differ, and the
        // callback's transform must then be the body's. Only a static collider, which has no body,
        // stands for itself.
        if (c.transform != (c.rigidbody ? &c.rigidbody->transform() : &c.collider->transform()))
            ADD_FAILURE() << "the transform is not the other body's";
        // This comes last because it may destroy the very objects that the collision refers to.
        react(*c.object);
    }
    void on_trigger_enter(Collider& other) override
    {
        Rigidbody* rb = other.attached_rigidbody();
        entries.push_back({true, other.object().name, rb ? rb->object().name : ""});
        react(other.object());
    }
    // Destroys from inside the physics callback, while other touches of the same step may still be
    // waiting to be delivered. Several recorders may ask for the same object to be destroyed.
    void react(Object& other)
    {
        if (destroy_self)
            world().destroy(object());
        if (destroy_other)
            world().destroy(other);
    }
};
} // namespace

GW_COMPONENT(ContactRecorder) {}

// Stands outside the unnamed namespaces so that it has external linkage and can be called from
// another source file.
void register_physics_test_types()
{
    GW_REGISTER(ContactRecorder);
}

namespace
{
struct PhysicsScene
{
    // The order of these three members matters, as they are initialised from top to bottom: the
    // world is built on the services, and the physics reference is taken from the finished world.
    Services services;
    World world{services};
    Physics& physics = world.subsystem<Physics>();

    Object& object(const char* name, vec3 at, Object* parent = nullptr)
    {
        Object& o = world.create_object(name, parent);
        o.transform().set_local_position(at); // relative to the parent when there is one
        return o;
    }
    template <class C> C& add(Object& o) { return *o.add_component<C>(); }
    // The size is written after the collider is attached, so the shape has to follow the value the
    // field holds by the next step or query. The same goes for isKinematic in body().
    BoxCollider& box(Object& o, vec3 size)
    {
        BoxCollider& b = add<BoxCollider>(o);
        b.size = size;
        return b;
    }
    Rigidbody& body(Object& o, bool kinematic = false)
    {
        Rigidbody& rb = add<Rigidbody>(o);
        rb.isKinematic = kinematic;
        return rb;
    }
    ContactRecorder& recorder(Object& o) { return add<ContactRecorder>(o); }
    // One frame of 0.02 s makes one physics step, so 50 steps are one second and a body with speed
    // 1 moves 0.02 in each.
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            world.frame(0.02);
    }
};

// Keeps the order and any repeats of the callbacks. A static other side leaves nothing after the
// slash, as in "collision:B/;", and a log without entries gives an empty string.
std::string told(const ContactRecorder& r)
{
    std::string s;
    for (const auto& e : r.entries)
        s +=
            std::string(e.trigger ? "trigger:" : "collision:") + e.other + "/" + e.other_body + ";";
    return s;
}
} // namespace

// A falls onto (or, kinematic, is moved down through) B; each side's recorder lists what it is
// told: the kind of callback, the other collider's object and the other body's object.
TEST(Physics, ContactTableSaysWhoIsToldWhat)
{
    // A is given a body whatever its kind, so Static and Trigger are used for B only.
    // TriggerOnKinematic has an effect for A only, where it makes the collider a trigger and the
    // body kinematic.
    enum Kind
    {
        Dynamic,
        Kinematic,
        Static,
        Trigger,
        TriggerOnKinematic
    };
    struct Case
    {
        const char* name;
        Kind a, b;
        const char* a_told;
        const char* b_told;
    };
    // A collision is told only if at least one side is dynamic, hence the empty strings for
    // kinematic against static. A trigger with a kinematic body is told about a static collider
    // all the same.
    const Case cases[] = {
        {"dynamic-static", Dynamic, Static, "collision:B/;", "collision:A/A;"},
        {"dynamic-kinematic", Dynamic, Kinematic, "collision:B/B;", "collision:A/A;"},
        {"kinematic-static", Kinematic, Static, "", ""},
        {"dynamic-trigger without body", Dynamic, Trigger, "trigger:B/;", "trigger:A/A;"},
        {"trigger with body-static", TriggerOnKinematic, Static, "trigger:B/;", "trigger:A/A;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        Object& b = s.object("B", {0, 0, 0});
        s.box(b, {4, 0.2f, 4}).isTrigger = c.b == Trigger;
        if (c.b == Kinematic)
            s.body(b, true);
        Object& a = s.object("A", {0, 1, 0});
        s.box(a, {1, 1, 1}).isTrigger = c.a == TriggerOnKinematic;
        Rigidbody& rb = s.body(a, c.a != Dynamic);
        ContactRecorder& ra = s.recorder(a);
        ContactRecorder& rbr = s.recorder(b);
        // A moved A goes down 0.04 a step, from 1 to -1.4 after 60 steps, right through the slab
        // of B, which spans -0.1 to 0.1. A dynamic A falls the 0.4 to the slab well within the
        // same 1.2 s.
        for (int i = 0; i < 60; ++i)
        {
            if (c.a != Dynamic)
                rb.move_position({0, 1 - 0.04f * (i + 1), 0});
            s.steps(1);
        }
        // A dynamic A goes on resting on a solid B for the remaining steps, so a single entry also
        // shows that a lasting touch is not announced again.
        EXPECT_EQ(told(ra), c.a_told);
        EXPECT_EQ(told(rbr), c.b_told);
        if (!ra.entries.empty() && !ra.entries[0].trigger)
        {
            EXPECT_NEAR(ra.entries[0].normal.y, 1, 1e-3f); // from B up towards A
            EXPECT_GT(ra.entries[0].points, 0);
            // Each side gets the normal that points towards itself, so the two have opposite
            // signs.
            EXPECT_NEAR(rbr.entries[0].normal.y, -1, 1e-3f);
        }
        if (c.b == Trigger)
        {
            EXPECT_LT(a.transform().position().y, -1.0f); // a trigger never holds anything up
        }
    }
}

TEST(Physics, ChildColliderAndItsBodyAreBothTold)
{
    PhysicsScene s;
    s.box(s.object("Ground", {0, 0, 0}), {10, 0.2f, 10});
    // The car has a body but no collider, and the door a collider but no body. The one touch must
    // therefore reach the collider's object and, separately, the object that owns the body.
    Object& car = s.object("Car", {0, 1, 0});
    s.body(car);
    Object& door = s.object("Door", {0.5f, 0, 0}, &car);
    s.box(door, {1, 1, 1});
    ContactRecorder& on_car = s.recorder(car);
    ContactRecorder& on_door = s.recorder(door);
    s.steps(60);
    EXPECT_EQ(told(on_car), "collision:Ground/;");
    EXPECT_EQ(told(on_door), "collision:Ground/;");
    // The ground's top is at 0.1 and the door's half height is 0.5, which gives 0.6.
    EXPECT_NEAR(door.transform().position().y, 0.6f, 0.05f); // the compound rests on the ground
}

TEST(Physics, FastProjectileHitsAThinDoorAndDestroysItselfInTheCallback)
{
    PhysicsScene s;
    Object& door = s.object("Door", {0, 0, 5});
    s.box(door, {2, 2, 0.2f});
    ContactRecorder& door_told = s.recorder(door);
    Object& shot = s.object("Shot", {0, 0, 0});
    s.add<SphereCollider>(shot).radius = 0.05f;
    Rigidbody& rb = s.body(shot);
    rb.useGravity = false;
    rb.mass = 0.1f;
    // At 150 the shot covers 3 units per step, from z 0 to 3 to 6, while the door fills only 4.9
    // to 5.1. Checking overlaps at the end positions alone would miss it.
    rb.set_velocity({0, 0, 150});
    ContactRecorder& shot_told = s.recorder(shot);
    shot_told.destroy_self = true;
    // The recorder on the shot goes away with the shot, so afterwards the test reads only this
    // handle and the door's log. The door must still be told, although the other side destroys
    // itself over the same touch.
    Ref<Object> shot_ref(shot);
    s.steps(10);
    EXPECT_FALSE(shot_ref);
    EXPECT_EQ(told(door_told), "collision:Shot/Shot;");
    EXPECT_TRUE(s.physics.overlap_sphere({0, 0, 4}, 3).size() == 1); // only the door is left
}

TEST(Physics, CallbacksMayDestroyBothSidesOfSeveralTouches)
{
    PhysicsScene s;
    s.box(s.object("Ground", {0, 0, 0}), {10, 0.2f, 10});
    std::vector<Ref<Object>> crates;
    for (int i = 0; i < 3; ++i)
    {
        Object& crate = s.object("Crate", {i * 2.0f - 2, 1, 0});
        s.box(crate, {1, 1, 1});
        s.body(crate);
        // Each recorder() call goes through add_component again, so the two flags are set on
        // separate recorders of the crate, and both must hear of the touch.
        s.recorder(crate).destroy_other = true; // the ground goes at the first touch
        s.recorder(crate).destroy_self = true;
        crates.push_back(crate);
    }
    s.steps(60);
    // The crates start level and land in the same step, too far apart to touch each other. The
    // first callback asks for the ground to go, yet the other crates must still be told, or they
    // would fall on and survive.
    for (const Ref<Object>& c : crates)
        EXPECT_FALSE(c);
    EXPECT_FALSE(s.physics.raycast({0, 5, 0}, {0, -1, 0}, 10, kAllLayers));
}

TEST(Physics, FreezingAndRestoringConstraints)
{
    PhysicsScene s;
    Object& frame = s.object("Frame", {0, 5, 0});
    s.box(frame, {1, 1, 1});
    Rigidbody& rb = s.body(frame);
    uint32_t remembered = rb.get_constraints();
    rb.constraints = kFreezeAll; // a direct field write is picked up before the step
    // A velocity change acts without regard to mass and would set a free body spinning at once;
    // here the freeze must swallow it along with gravity.
    rb.add_torque({0, 5, 0}, ForceMode::VelocityChange);
    s.steps(20);
    EXPECT_NEAR(frame.transform().position().y, 5, 1e-4f);
    EXPECT_NEAR(glm::length(rb.angular_velocity()), 0, 1e-6f);
    rb.set_constraints(remembered);
    s.steps(20);
    // From rest, 20 steps or 0.4 s of fall come to about 0.8, so the frame should be near 4.2.
    EXPECT_LT(frame.transform().position().y, 4.5f);
}

TEST(Physics, KinematicMovePositionReachesTheTargetAndPushes)
{
    PhysicsScene s;
    Object& pusher = s.object("Pusher", {0, 0, 0});
    s.box(pusher, {1, 1, 1});
    Rigidbody& rb = s.body(pusher, true);
    Object& ball = s.object("Ball", {1.2f, 0, 0});
    s.add<SphereCollider>(ball);
    s.body(ball).useGravity = false;
    for (int i = 1; i <= 5; ++i)
    {
        // Each target lies 0.1 ahead and must be reached within one step, which makes the pusher's
        // speed 0.1 / 0.02 = 5. The ball has to gain speed from that motion, not merely be shifted
        // out of the way.
        rb.move_position({0.1f * i, 0, 0});
        s.steps(1);
        EXPECT_NEAR(pusher.transform().position().x, 0.1f * i, 1e-5f);
    }
    EXPECT_GT(ball.get_component<Rigidbody>()->velocity().x, 0.5f);
}

TEST(Physics, RaycastHitsOnlyTheMaskedLayerAndSkipsInactiveObjects)
{
    PhysicsScene s;
    Object& near = s.object("Near", {0, 0, 3});
    near.layer = 8;
    s.box(near, {1, 1, 1});
    Object& far = s.object("Far", {0, 0, 6});
    far.layer = 9;
    s.box(far, {1, 1, 1});
    // Bit n of the mask stands for layer n, so the ray passes through Near on layer 8. It meets
    // the front face of Far at 6 - 0.5 = 5.5.
    auto hit = s.physics.raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 9);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->collider->object(), &far);
    EXPECT_EQ(hit->transform, &far.transform());
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
    EXPECT_EQ(&s.physics.raycast({0, 0, 0}, {0, 0, 1})->collider->object(), &near);
    far.set_active(false);
    EXPECT_FALSE(s.physics.raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 9));
    far.set_active(true);
    far.transform().set_position({0, 0, 20}); // moved by hand: queries see it at once
    EXPECT_NEAR(s.physics.raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 9)->distance, 19.5f, 1e-3f);
}

TEST(Physics, OverlapSphereFindsCollidersOfActiveObjectsOnTheMask)
{
    PhysicsScene s;
    Object& a = s.object("A", {1, 0, 0});
    s.add<SphereCollider>(a);
    // Hidden and OtherLayer are as close to the centre as A, so each can be left out only for its
    // own reason: being inactive, or being on layer 5. Far is on the mask but out of reach.
    Object& hidden = s.object("Hidden", {0, 1, 0});
    s.add<SphereCollider>(hidden);
    hidden.set_active(false);
    Object& other_layer = s.object("OtherLayer", {-1, 0, 0});
    other_layer.layer = 5;
    s.add<SphereCollider>(other_layer);
    Object& far = s.object("Far", {5, 0, 0});
    s.add<SphereCollider>(far);
    std::vector<Collider*> found = s.physics.overlap_sphere({0, 0, 0}, 1, 1u << 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(&found[0]->object(), &a);
}

TEST(Physics, TemplateCopiesWithACompoundBodyFallAsOne)
{
    PhysicsScene s;
    s.box(s.object("Ground", {0, 0, 0}), {20, 0.2f, 20});
    Object& tpl = s.world.create_template("Cart");
    s.body(tpl).mass = 2;
    for (float x : {-1.0f, 1.0f})
    {
        // The side boxes have no bodies, so both belong to the cart's body and must fall with it
        // as one rigid shape, staying 2 apart.
        Object& wheel = s.world.create_dormant("Side", &tpl);
        wheel.transform().set_local_position({x, 0, 0});
        s.box(wheel, {0.5f, 0.5f, 0.5f});
    }
    // Being part of the template, the recorder is copied with it. Each copy then logs its own
    // touches, and the template's log must stay empty.
    ContactRecorder& told_template = s.recorder(tpl);
    // The first number of the quaternion is w, so this means no rotation.
    Object& a = s.world.instantiate(tpl, {0, 2, 0}, quat(1, 0, 0, 0));
    Object& b = s.world.instantiate(tpl, {5, 2, 0}, quat(1, 0, 0, 0));
    s.steps(80);
    for (Object* copy : {&a, &b})
    {
        // The boxes come to rest at 0.1 for the ground's top plus 0.25 for half their height.
        EXPECT_NEAR(copy->transform().position().y, 0.35f, 0.05f);
        EXPECT_NEAR(copy->child(0)->transform().position().y, 0.35f, 0.05f);
        EXPECT_NEAR(copy->child(1)->transform().position().x -
                        copy->child(0)->transform().position().x,
                    2, 1e-3f);
        // One touch per collider pair: the body hears both of its sides, each side its own.
        EXPECT_EQ(told(*copy->get_component<ContactRecorder>()),
                  "collision:Ground/;collision:Ground/;");
    }
    EXPECT_TRUE(told_template.entries.empty());
    EXPECT_FALSE(tpl.get_component<Rigidbody>()->in_physics());
}

TEST(Physics, BodyAddedAtRunTimeTakesTheCollidersBelowIt)
{
    PhysicsScene s;
    s.box(s.object("Ground", {0, 0, 0}), {20, 0.2f, 20});
    Object& part = s.object("Part", {0, 3, 0});
    Object& piece = s.object("Piece", {1, 0, 0}, &part);
    s.box(piece, {1, 1, 1});
    s.steps(5);
    EXPECT_NEAR(piece.transform().position().y, 3, 1e-5f); // static so far
    Rigidbody& rb = s.body(part);
    // A velocity change of 2 shows up as exactly 2 whatever the mass. It is read back with no step
    // between, so the new body must already be usable.
    rb.add_force({0, 0, 2}, ForceMode::VelocityChange); // at once, before any step
    EXPECT_NEAR(rb.velocity().z, 2, 1e-4f);
    s.steps(60);
    EXPECT_NEAR(piece.transform().position().y, 0.6f, 0.05f);
    EXPECT_EQ(piece.get_component<BoxCollider>()->attached_rigidbody(), &rb);

    // Reparenting moves a collider between bodies; destroying the body leaves it static.
    Object& loose = s.object("Loose", {10, 3, 0});
    s.box(loose, {1, 1, 1});
    loose.set_parent(&part);
    EXPECT_EQ(loose.get_component<BoxCollider>()->attached_rigidbody(), &rb);
    // Only the body component is destroyed; the objects and their colliders stay. Loose then has
    // nothing to carry it and must hang where it is, like a collider that never had a body.
    s.world.destroy(rb);
    s.steps(1);
    vec3 rest = loose.transform().position();
    s.steps(30);
    EXPECT_NEAR(glm::length(loose.transform().position() - rest), 0, 1e-5f);
    EXPECT_EQ(loose.get_component<BoxCollider>()->attached_rigidbody(), nullptr);
}

TEST(Physics, DeactivatedBodiesLeaveTheWorldAndComeBack)
{
    PhysicsScene s;
    s.box(s.object("Ground", {0, 0, 0}), {20, 0.2f, 20});
    Object& crate = s.object("Crate", {0, 3, 0});
    s.box(crate, {1, 1, 1});
    s.body(crate);
    ContactRecorder& told_crate = s.recorder(crate);
    s.steps(60);
    EXPECT_EQ(told_crate.entries.size(), 1u);
    crate.set_active(false);
    // No gravity may act on the crate while it is inactive, and on its return the body has to
    // start from this pose. The fall from 3 to 0.6 takes about 0.7 s of the 1.2 s stepped, time
    // enough for the second touch.
    crate.transform().set_position({0, 3, 0});
    s.steps(60);
    EXPECT_NEAR(crate.transform().position().y, 3, 1e-5f);
    crate.set_active(true);
    s.steps(60);
    EXPECT_NEAR(crate.transform().position().y, 0.6f, 0.05f);
    EXPECT_EQ(told_crate.entries.size(), 2u); // a new touch after coming back
}

TEST(Physics, KinematicSwitchAndExplosionPush)
{
    PhysicsScene s;
    Object& piece = s.object("Piece", {2, 0, 0});
    s.box(piece, {0.5f, 0.5f, 0.5f});
    Rigidbody& rb = s.body(piece, true);
    rb.useGravity = false;
    rb.add_explosion_force(10, {0, 0, 0}, 5, 0, ForceMode::VelocityChange);
    EXPECT_NEAR(rb.velocity().x, 0, 1e-6f); // kinematic bodies ignore pushes
    rb.isKinematic = false;
    rb.add_explosion_force(10, {0, 0, 0}, 5, 0, ForceMode::VelocityChange);
    // The push fades linearly with distance and is gone at the radius: 10 * (1 - 2/5) = 6. The
    // distance is taken to the centre of the piece at 2; its near face at 1.75 would give 6.5.
    EXPECT_NEAR(rb.velocity().x, 10 * (1 - 2.0f / 5), 1e-4f);
    s.steps(1);
    // One step at speed 6 adds 0.12, so the piece is at about 2.12.
    EXPECT_GT(piece.transform().position().x, 2.1f);
}

TEST(Physics, WheelRestsOnTheGroundOrHangsAtFullTravel)
{
    PhysicsScene s;
    s.box(s.object("Road", {0, 0, 0}), {20, 0.2f, 20});
    Object& car = s.object("Car", {0, 1, 0});
    s.box(car, {2, 0.5f, 4});
    // A kinematic car stays at the height it is given, so the wheel's result depends on nothing
    // but the geometry.
    s.body(car, true);
    Object& wheel = s.object("Wheel", {1, -0.3f, 1}, &car);
    WheelCollider& w = s.add<WheelCollider>(wheel);
    w.radius = 0.4f;
    w.suspensionDistance = 0.3f;
    vec3 p;
    quat q;
    // No step is run in this test, so the pose has to be worked out at the call. The wheel is
    // mounted at 1 - 0.3 = 0.7 and could drop to 0.4, but with radius 0.4 the road at 0.1 stops it
    // at 0.5.
    w.get_world_pose(p, q);
    EXPECT_NEAR(p.y, 0.1f + 0.4f, 1e-3f); // on the road's top face
    EXPECT_TRUE(w.is_grounded());
    car.transform().set_position({0, 5, 0});
    w.get_world_pose(p, q);
    // From the mount at 4.7 nothing is within reach, so the wheel hangs lower by the whole
    // suspension distance, at 4.4.
    EXPECT_NEAR(p.y, 5 - 0.3f - 0.3f, 1e-3f);
}

TEST(Physics, CharacterJointHoldsALimbToItsParent)
{
    PhysicsScene s;
    Object& chest = s.object("Chest", {0, 2, 0});
    s.box(chest, {0.5f, 0.5f, 0.5f});
    Rigidbody& chest_rb = s.body(chest, true);
    Object& arm = s.object("Arm", {0, 1.25f, 0});
    s.box(arm, {0.2f, 1, 0.2f});
    s.body(arm);
    CharacterJoint& joint = s.add<CharacterJoint>(arm);
    joint.connectedBody = chest_rb;
    // The anchor is in the arm's own space: 1.25 + 0.5 = 1.75, the height where the arm's top
    // meets the bottom of the chest.
    joint.anchor = {0, 0.5f, 0};
    joint.axis = {0, 1, 0};
    s.steps(50);
    EXPECT_TRUE(joint.in_physics());
    // In these 50 steps, one second, a loose arm would fall nearly 5 units; the joint may give by
    // 0.05 at most.
    EXPECT_NEAR(glm::length(arm.transform().position() - vec3(0, 1.25f, 0)), 0, 0.05f);
}

TEST(Physics, WritingADynamicBodysTransformMovesItKeepingItsVelocity)
{
    PhysicsScene s;
    Object& crate = s.object("Crate", {0, 0, 0});
    s.box(crate, {1, 1, 1});
    Rigidbody& rb = s.body(crate);
    rb.useGravity = false;
    rb.set_velocity({1, 0, 0});
    s.steps(1);
    // The first step took x to 0.02 and this write puts it back to 0. The next step adds 0.02
    // again, so x ends at 0.02 and not 0.04, which shows that the written pose replaced the
    // simulated one.
    crate.transform().set_position({0, 10, 0});
    s.steps(1);
    EXPECT_NEAR(crate.transform().position().y, 10, 1e-4f);
    EXPECT_NEAR(crate.transform().position().x, 0.02f, 1e-4f);
    EXPECT_NEAR(rb.velocity().x, 1, 1e-4f);
}

TEST(Physics, LayerMasksLoadFromNumbersOrProjectLayerNames)
{
    Services services;
    services.layers().set_name(8, "Enemy");
    LayerMask mask;
    LoadContext ok;
    // Names can be turned into bits only through the project's layers, which the codec reaches by
    // way of the context.
    ok.services = &services;
    EXPECT_TRUE(
        FieldCodec<LayerMask>::load(nlohmann::json::parse(R"(["Default", "Enemy"])"), mask, ok));
    EXPECT_EQ(mask.value, 1u | (1u << 8));
    // A number is taken as the mask itself, not as a layer index: 6 sets the bits of layers 1 and
    // 2.
    EXPECT_TRUE(FieldCodec<LayerMask>::load(nlohmann::json(6), mask, ok));
    EXPECT_EQ(mask.value, 6u);
    // A new context keeps the error count clear of the earlier loads.
    LoadContext bad;
    bad.services = &services;
    EXPECT_FALSE(FieldCodec<LayerMask>::load(nlohmann::json::parse(R"(["Ghost"])"), mask, bad));
    ASSERT_EQ(bad.errors().size(), 1u);
    EXPECT_NE(bad.errors()[0].find("unknown layer \"Ghost\""), std::string::npos);

    std::string error;
    std::string path = std::string(GW_BINARY_DIR) + "/physics_bad_project.json";
    {
        // The stream is a temporary, so it is closed at the end of the statement and the text is
        // on disk before the load reads it.
        std::ofstream(path) << R"({"layers": ["Default", 7]})";
    }
    EXPECT_FALSE(load_project_layers(path, services.layers(), error));
    EXPECT_NE(error.find("physics_bad_project.json: layers[1]"), std::string::npos) << error;
    EXPECT_EQ(services.layers().name(8), "Enemy"); // nothing half-loaded
    // A project file that does not exist counts as success, unlike one that exists but is faulty.
    EXPECT_TRUE(load_project_layers(path + ".missing", services.layers(), error));
}

TEST(Physics, TheProjectsPhysicsRoomLoadsWithinItsLimits)
{
    const std::string path = std::string(GW_BINARY_DIR) + "/physics_room_project.json";
    // Every call overwrites the same file, since opening an output stream this way empties it
    // first.
    auto load = [&](const char* text, LayerSettings& layers, std::string& error) {
        std::ofstream(path) << text;
        return load_project_layers(path, layers, error);
    };
    LayerSettings layers;
    std::string error;
    ASSERT_TRUE(
        load(R"({"physics": {"expected_bodies": 40, "expected_contacts": 90}})", layers, error))
        << error;
    EXPECT_EQ(layers.capacity().expected_bodies, 40);
    EXPECT_EQ(layers.capacity().expected_contacts, 90);
    // A field the project leaves out gets the default of PhysicsCapacity.
    EXPECT_EQ(layers.capacity().expected_joints, PhysicsCapacity{}.expected_joints);

    const std::pair<const char*, const char*> bad[] = {
        {R"({"physics": {"expected_contacts": 0}})", "physics.expected_contacts"},
        {R"({"physics": {"expected_bodies": "many"}})", "expected_bodies"},
        {R"({"physics": {"expected_joint_rows": -1}})", "physics.expected_joint_rows"},
    };
    for (auto [text, field] : bad)
    {
        SCOPED_TRACE(text);
        // Starting from the good settings makes a partial write visible: 40 would have changed to
        // a default or to the faulty value.
        LayerSettings kept = layers;
        EXPECT_FALSE(load(text, kept, error));
        EXPECT_NE(error.find("physics_room_project.json"), std::string::npos) << error;
        EXPECT_NE(error.find(field), std::string::npos) << error;
        EXPECT_EQ(kept.capacity().expected_bodies, 40); // nothing half-loaded
    }
    std::filesystem::remove(path);
}

TEST(Physics, ComponentsLoadFromSceneDataByTheirFieldNames)
{
    HeadlessWorld h;
    ASSERT_TRUE(h.load_text(R"({"objects": [
        {"name": "Ground", "components": [{"type": "BoxCollider", "size": [20, 0.2, 20]}]},
        {"name": "Ball", "transform": {"position": [0, 2, 0]}, "components": [
            {"type": "Rigidbody", "mass": 2, "drag": 0.1, "angularDrag": 0.5, "useGravity": true,
             "isKinematic": false, "constraints": 112},
            {"type": "SphereCollider", "radius": 0.25, "center": [0, 0, 0], "isTrigger": false}]},
        {"name": "Door", "transform": {"position": [5, 2, 0]}, "components": [
            {"type": "Rigidbody"}, {"type": "BoxCollider"},
            {"type": "HingeJoint", "axis": [0, 1, 0], "useLimits": true,
             "limits": {"min": -10, "max": 10}}]}
    ]})"))
        << h.all_errors();
    h.step(90);
    Object* ball = h.world.find("Ball");
    ASSERT_TRUE(ball);
    // The 90 steps are 1.8 s, ample for the drop from 2 to the resting height, which is the
    // ground's top plus the radius.
    EXPECT_NEAR(ball->transform().position().y, 0.1f + 0.25f, 0.02f);
    EXPECT_EQ(ball->get_component<Rigidbody>()->get_constraints(), kFreezeRotation);
    Object* door = h.world.find("Door");
    ASSERT_TRUE(door);
    EXPECT_FLOAT_EQ(door->get_component<HingeJoint>()->limits.max, 10);
    // The hinge names no second body, so it holds the door to a point in the world. Without it the
    // door would have dropped to the ground in the same time.
    EXPECT_NEAR(door->transform().position().y, 2, 1e-3f); // hung on its hinge
    EXPECT_FALSE(h.load_text(R"({"objects": [{"name": "X", "components": [
        {"type": "Rigidbody", "mass": -1}]}]})"));
    EXPECT_NE(h.all_errors().find("Rigidbody.mass"), std::string::npos) << h.all_errors();
}

// A unit driven by gameplay: its root moves and is turned round, the body below it is kinematic
// and the head below that bobs with an animation. A shot aimed where the head is now hits the
// head, step after step (the head moving within its body must not hold the body back).
TEST(Physics, ShotAtAMovingUnitsAnimatedPartHitsIt)
{
    PhysicsScene s;
    Object& root = s.object("Unit", {0, 0, 10});
    root.transform().set_rotation(glm::angleAxis(glm::pi<float>(), vec3(0, 1, 0)));
    Object& model = s.object("Model", {0, 0, 0}, &root);
    // The two half turns cancel, so the rider faces as if unturned although its parents do not.
    // Mixing up local and world poses on the way down would put its colliders in the wrong place.
    model.transform().set_local_rotation(glm::angleAxis(glm::pi<float>(), vec3(0, 1, 0)));
    Object& rider = s.object("Rider", {0, 0, 0}, &model);
    s.body(rider, true);
    s.box(rider, {0.6f, 1, 0.4f});
    Object& head = s.object("Head", {0, 0.8f, 0}, &rider);
    s.add<SphereCollider>(head).radius = 0.15f;
    s.steps(1);
    for (int i = 1; i <= 10; ++i)
    {
        // The unit advances 0.3 a step, twice the head's radius, so a head collider lagging one
        // step behind would be missed.
        root.transform().set_position({0.3f * i, 0, 10});
        head.transform().set_local_position({0, 0.8f + 0.02f * (i % 3), 0});
        s.steps(1);
        vec3 at = head.transform().position();
        // The ray runs at the head's height, 0.8 to 0.84, above the rider's box, which ends at
        // 0.5. It can therefore hit only the head.
        auto hit = s.physics.raycast(at - vec3(0, 0, 5), {0, 0, 1}, 10);
        ASSERT_TRUE(hit) << "step " << i;
        EXPECT_EQ(&hit->collider->object(), &head) << "step " << i;
    }
}

TEST(Physics, QueriesBetweenStepsSeeChildCollidersMovedOrScaledSinceTheLastQuery)
{
    PhysicsScene s;
    Object& unit = s.object("Unit", {0, 0, 10});
    // The unit itself never moves here. Only the child's pose within the body changes, and looking
    // at the unit's own transform alone would not reveal that.
    s.body(unit, true);
    Object& part = s.object("Part", {0, 0, 0}, &unit);
    s.box(part, {1, 1, 1});
    Object& other = s.object("Other", {20, 0, 0});
    s.box(other, {1, 1, 1});
    s.steps(1);
    auto hits_at = [&](float x) {
        auto hit = s.physics.raycast({x, 0, 0}, {0, 0, 1}, 20);
        return hit && &hit->collider->object() == &part;
    };
    EXPECT_TRUE(hits_at(0));
    part.transform().set_local_position({3, 0, 0}); // no step between the queries
    EXPECT_FALSE(hits_at(0));
    EXPECT_TRUE(hits_at(3));
    other.transform().set_position({25, 0, 0}); // a write elsewhere leaves the part where it is
    EXPECT_TRUE(hits_at(3));
    // The part is one wide and centred on 3, so it ends at 3.5 and 4.2 lies outside it until the
    // scale is changed.
    EXPECT_FALSE(hits_at(4.2f));
    part.transform().set_local_scale({3, 1, 1}); // now reaches from 1.5 to 4.5
    EXPECT_TRUE(hits_at(4.2f));
}

// Only what moved since the last query is looked at: a write to an ancestor without any physics
// of its own must still carry the static collider and the body far below it, query after query.
TEST(Physics, QueriesBetweenStepsSeeCollidersMovedByAnAncestorWithoutPhysics)
{
    PhysicsScene s;
    Object& root = s.object("Root", {0, 0, 10});
    Object& mid = s.object("Mid", {0, 0, 0}, &root);
    // Two plain objects stand above the wall and the crate, so neither has a transform of its own
    // that is written in the loop; both move only through Root.
    Object& wall = s.object("Wall", {0, 0, 0}, &mid);
    s.box(wall, {1, 1, 1});
    Object& crate = s.object("Crate", {0, 0, 0}, &mid);
    crate.transform().set_local_position({0, 5, 0});
    s.body(crate).useGravity = false; // a dynamic body jumps to its written pose
    s.box(crate, {1, 1, 1});
    s.steps(1);
    auto hit_at = [&](float x, float y) -> std::string {
        auto hit = s.physics.raycast({x, y, 0}, {0, 0, 1}, 20);
        return hit ? hit->collider->object().name : "";
    };
    EXPECT_EQ(hit_at(0, 0), "Wall");
    EXPECT_EQ(hit_at(0, 5), "Crate");
    for (float x : {3.0f, 6.0f, -2.0f}) // no step between the queries
    {
        SCOPED_TRACE(x);
        root.transform().set_position({x, 0, 10});
        EXPECT_EQ(hit_at(0, 0), x == 0 ? "Wall" : "");
        // Both kinds of collider are asked for at the new place, since a static wall and a dynamic
        // body must each be carried along.
        EXPECT_EQ(hit_at(x, 0), "Wall");
        EXPECT_EQ(hit_at(x, 5), "Crate");
    }
    mid.set_active(false);
    root.transform().set_position({8, 0, 10}); // moved while out of the world
    EXPECT_EQ(hit_at(8, 0), "");
    // On coming back both must be placed by the hierarchy as it is now, with Root at 8, and not
    // where they were at -2 when they left.
    mid.set_active(true);
    EXPECT_EQ(hit_at(8, 0), "Wall");
    EXPECT_EQ(hit_at(8, 5), "Crate");
}

TEST(Physics, TheStateHashSeesABodysVelocitiesAsTheSimulationHoldsThem)
{
    PhysicsScene s;
    Object& crate = s.object("Crate", {0, 0, 0});
    s.box(crate, {1, 1, 1});
    Rigidbody& rb = s.body(crate);
    rb.useGravity = false;
    // Taken before any step. Since nothing has moved by the next hash, the difference between the
    // two must come from the body having entered the simulation.
    const uint64_t unbuilt = hash_world_state(s.world);
    s.steps(1);
    const uint64_t at_rest = hash_world_state(s.world);
    EXPECT_NE(at_rest, unbuilt);
    rb.set_velocity({0, 0, 2});
    // No step follows the velocity write, so the transform is unchanged and the hash has to read
    // the velocity from the body itself.
    const uint64_t moving = hash_world_state(s.world);
    EXPECT_NE(moving, at_rest);
    rb.set_angular_velocity({0, 1, 0});
    EXPECT_NE(hash_world_state(s.world), moving);
    rb.set_velocity({0, 0, 0});
    rb.set_angular_velocity({0, 0, 0});
    // Putting the velocities back must restore the very same hash: it depends on the present state
    // and not on how the state was reached.
    EXPECT_EQ(hash_world_state(s.world), at_rest);
}

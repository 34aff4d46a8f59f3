/*
 * Drives small worlds built in code through fixed steps and compares what they report with numbers
 * worked out by hand. A body's part carries a small integer dressed up as a user pointer, and
 * touches, ray hits and overlap results hand that pointer back, so a test can tell which part was
 * meant. Begun touches belong to the latest step, so they are read after one step and before the
 * next. Part ids are drawn in creation order and decide the sides of a touch, so the order in
 * which a test adds its bodies matters. The tests share no state: each builds its own world or
 * worlds.
 */
#include "platform/physics/physics_world.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace platform;

namespace
{
// The number is only compared and never followed as an address, so no object has to stand behind
// it.
void* tag(uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

ShapeDesc box(vec3 size)
{
    return {.kind = ShapeKind::Box, .size = size};
}
ShapeDesc sphere(float r)
{
    return {.kind = ShapeKind::Sphere, .radius = r};
}

// A world built in code: bodies of one part each unless a test says otherwise.
struct Scene
{
    PhysicsWorld world;

    // The part id is drawn here, at the moment of adding, so a body added earlier has the lower id
    // and comes out as side a of a touch. The part lives on this stack frame and is handed over as
    // a span of one, which is valid only during the create_body call.
    BodyId add(BodyKind kind, ShapeDesc shape, vec3 at, uintptr_t user, bool trigger = false,
               int layer = 0, float mass = 1)
    {
        PartDesc part{.shape = shape, .layer = layer, .id = world.new_part_id(), .user = tag(user)};
        BodyDesc d{.kind = kind, .trigger = trigger, .position = at, .mass = mass};
        return world.create_body(d, std::span(&part, 1));
    }
    // Returns the zero-based index of the step that began a touch, so 0 means the very first step
    // and -1 means none within max_steps. It stops at once, leaving the world as it was at that
    // touch, and copies out just the first touch of that step.
    int steps_until_touch(int max_steps, Touch* out = nullptr)
    {
        for (int i = 0; i < max_steps; ++i)
        {
            world.step();
            if (!world.begun_touches().empty())
            {
                if (out)
                    *out = world.begun_touches()[0];
                return i;
            }
        }
        return -1;
    }
};
} // namespace

// Body A meets slab B at the origin: a dynamic A falls, a kinematic or static A is moved down
// through B; triggers report as triggers, pairs without a moving rigid body report nothing.
TEST(PhysicsWorld, WhoTouchesWhom)
{
    struct Case
    {
        const char* name;
        BodyKind a;
        bool a_trigger;
        BodyKind b;
        bool b_trigger;
        bool touches;
    };
    // A is the body that falls or is moved, B the slab. A solid pair needs one dynamic body to
    // report; a pair with a trigger needs one that is at least kinematic, so static against static
    // trigger stays silent.
    const Case cases[] = {
        {"dynamic-static", BodyKind::Dynamic, false, BodyKind::Static, false, true},
        {"dynamic-kinematic", BodyKind::Dynamic, false, BodyKind::Kinematic, false, true},
        {"kinematic-static", BodyKind::Kinematic, false, BodyKind::Static, false, false},
        {"kinematic-kinematic", BodyKind::Kinematic, false, BodyKind::Kinematic, false, false},
        {"dynamic-static trigger", BodyKind::Dynamic, false, BodyKind::Static, true, true},
        {"kinematic-static trigger", BodyKind::Kinematic, false, BodyKind::Static, true, true},
        {"kinematic trigger-static", BodyKind::Kinematic, true, BodyKind::Static, false, true},
        {"static-static trigger", BodyKind::Static, false, BodyKind::Static, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene s;
        // B is added first and so gets the lower part id. That is why the checks below expect tag
        // 1 and body b on side a, although the table calls the slab B.
        BodyId b = s.add(c.b, box({4, 0.2f, 4}), {0, 0, 0}, 1, c.b_trigger);
        BodyId a = s.add(c.a, box({1, 1, 1}), {0, 1, 0}, 2, c.a_trigger);
        int touches = 0;
        for (int i = 0; i < 100; ++i)
        {
            if (c.a != BodyKind::Dynamic)
            {
                // The slab's top is at 0.1 and A's lower face starts at 0.5. Going down 0.04 a
                // step, A's centre is at 0.6 after ten steps, so its face reaches the slab, and
                // after a hundred steps it is at -3, clear below it.
                vec3 p{0, 1 - 0.04f * (i + 1), 0};
                if (c.a == BodyKind::Kinematic || c.a_trigger)
                    s.world.move_kinematic(a, p, quat(1, 0, 0, 0));
                else
                    s.world.set_pose(a, p, quat(1, 0, 0, 0));
            }
            s.world.step();
            // Touches are gathered over all hundred steps, so a pair reported again while it stays
            // in contact would push the count past 1.
            for (const Touch& t : s.world.begun_touches())
            {
                ++touches;
                EXPECT_EQ(t.trigger, c.a_trigger || c.b_trigger);
                EXPECT_EQ(t.part_a, tag(1)); // the lower part id is side a
                EXPECT_EQ(t.part_b, tag(2));
                EXPECT_EQ(t.body_a, b);
                if (!t.trigger)
                {
                    ASSERT_GT(t.point_count, 0);
                    EXPECT_NEAR(t.points[0].normal.y, -1, 1e-3f); // from A, above, down to B
                    // The contact lies on the slab's top face, half its 0.2 thickness above the
                    // origin.
                    EXPECT_NEAR(t.points[0].point.y, 0.1f, 0.05f);
                }
            }
        }
        EXPECT_EQ(touches, c.touches ? 1 : 0); // once per begun touch, never while resting
    }
}

TEST(PhysicsWorld, LayerMatrixLetsALayerPassThrough)
{
    Scene s;
    LayerSettings layers;
    // The pair has to be switched off before the ghost falls onto the slab. Bodies on layers 0 and
    // 9 then neither report a touch nor hold each other up.
    layers.set_collide(0, 9, false);
    s.world.set_layers(layers);
    s.add(BodyKind::Static, box({4, 0.2f, 4}), {0, 0, 0}, 1, false, 0);
    BodyId ghost = s.add(BodyKind::Dynamic, box({1, 1, 1}), {0, 1, 0}, 2, false, 9);
    EXPECT_EQ(s.steps_until_touch(60), -1);
    // With its centre below -1 the box's top is below -0.5, under the slab's lower face at -0.1.
    // So it really fell through and did not just rest there unreported.
    EXPECT_LT(s.world.position(ghost).y, -1.0f);
}

TEST(PhysicsWorld, FastSmallProjectileHitsAThinDoor)
{
    Scene s;
    s.add(BodyKind::Static, box({2, 2, 0.2f}), {0, 0, 5}, 1);
    BodyId shot = s.add(BodyKind::Dynamic, sphere(0.05f), {0, 0, 0}, 2, false, 0, 0.1f);
    s.world.set_use_gravity(shot, false);
    // At 150 units a second and 0.02 s a step the ball travels 3 units a step: it would stand at 3
    // and then at 6, while the door fills only 4.9 to 5.1. A test of overlap at the step ends
    // alone would miss it, so this passes only if the path between them is swept.
    s.world.set_velocity(shot, {0, 0, 150});
    Touch t;
    int step = s.steps_until_touch(10, &t);
    EXPECT_GE(step, 0);
    // Being reported is not enough: the shot must also have been stopped on the near side of the
    // door's middle.
    EXPECT_LT(s.world.position(shot).z, 5.0f);
    EXPECT_FALSE(t.trigger);
}

TEST(PhysicsWorld, PushModesOnMassesOneAndFour)
{
    struct Case
    {
        ForceMode mode;
        vec3 push;
        float dv_mass1, dv_mass4;
    };
    const float step = 0.02f;
    // VelocityChange and Acceleration ignore mass, while Impulse and Force divide by it. Impulse 4
    // gives mass four a change of 1. Force 100 over one 0.02 s step gives mass one 2 and mass four
    // 0.5.
    const Case cases[] = {
        {ForceMode::VelocityChange, {2, 0, 0}, 2, 2},
        {ForceMode::Impulse, {4, 0, 0}, 4, 1},
        {ForceMode::Force, {100, 0, 0}, 100 * step, 25 * step},
        {ForceMode::Acceleration, {100, 0, 0}, 100 * step, 100 * step},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Scene s;
        BodyId light = s.add(BodyKind::Dynamic, box({1, 1, 1}), {0, 0, 0}, 1, false, 0, 1);
        // Ten units away along z, so the two boxes cannot touch and disturb each other's speed.
        BodyId heavy = s.add(BodyKind::Dynamic, box({1, 1, 1}), {0, 0, 10}, 2, false, 0, 4);
        for (BodyId b : {light, heavy})
        {
            s.world.set_use_gravity(b, false);
            s.world.add_force(b, c.push, c.mode);
        }
        // Exactly one step: Force and Acceleration act for the length of a step, so a second one
        // would have to be counted in the expected values.
        s.world.step();
        EXPECT_NEAR(s.world.velocity(light).x, c.dv_mass1, 1e-4f);
        EXPECT_NEAR(s.world.velocity(heavy).x, c.dv_mass4, 1e-4f);
    }
}

TEST(PhysicsWorld, ExplosionFallsOffWithDistance)
{
    Scene s;
    const float distances[] = {1, 2.5f, 4, 6};
    std::vector<BodyId> bodies;
    for (float d : distances)
    {
        BodyId b = s.add(BodyKind::Dynamic, sphere(0.1f), {d, 0, 0}, bodies.size() + 1);
        s.world.set_use_gravity(b, false);
        // The speed is read back below without a step in between, so a velocity change has to be
        // visible at once.
        s.world.add_explosion_force(b, 10, {0, 0, 0}, 5, 0, ForceMode::VelocityChange);
        bodies.push_back(b);
    }
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        SCOPED_TRACE(distances[i]);
        // The push falls in a straight line from 10 at the centre to 0 at the radius of 5:
        // distance 1 gives 8, 2.5 gives 5, 4 gives 2. At 6 the formula would turn negative and
        // pull the body inwards, so beyond the radius it is cut to 0.
        float expected = distances[i] < 5 ? 10 * (1 - distances[i] / 5) : 0;
        EXPECT_NEAR(s.world.velocity(bodies[i]).x, expected, 1e-4f);
        EXPECT_NEAR(s.world.velocity(bodies[i]).y, 0, 1e-6f);
    }
}

TEST(PhysicsWorld, FrozenAxesStayUntilTheConstraintsAreRestored)
{
    Scene s;
    BodyId b = s.add(BodyKind::Dynamic, box({1, 1, 1}), {0, 5, 0}, 1);
    s.world.set_velocity(b, {1, 0, 0});
    // Kept so that the body gets back exactly the constraints it had, whatever the default is.
    uint32_t before = s.world.constraints(b);
    s.world.set_constraints(b, kFreezeAll);
    // Pushed while frozen, on top of the speed it already had: neither may move the body during
    // the ten steps.
    s.world.add_force(b, {3, 3, 3}, ForceMode::VelocityChange);
    s.world.add_torque(b, {0, 0, 5}, ForceMode::VelocityChange);
    for (int i = 0; i < 10; ++i)
        s.world.step();
    EXPECT_NEAR(glm::length(s.world.position(b) - vec3(0, 5, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::length(s.world.angular_velocity(b)), 0, 1e-6f);

    s.world.set_constraints(b, before);
    s.world.add_force(b, {3, 0, 0}, ForceMode::VelocityChange);
    s.world.step();
    // The new push alone carries the body 3 * 0.02 = 0.06 in one step, just over the bound.
    EXPECT_GT(s.world.position(b).x, 0.05f);
    EXPECT_LT(s.world.position(b).y, 5.0f); // gravity is back too
}

TEST(PhysicsWorld, KinematicBodyReachesItsTargetAndPushesDynamicOnes)
{
    Scene s;
    BodyId pusher = s.add(BodyKind::Kinematic, box({1, 1, 1}), {0, 0, 0}, 1);
    // The gap is 0.2: the box's face is at 0.5 and the ball's near side at 0.7. The pusher closes
    // it in two steps, which leaves three in which it really pushes.
    BodyId ball = s.add(BodyKind::Dynamic, sphere(0.5f), {1.2f, 0, 0}, 2);
    s.world.set_use_gravity(ball, false);
    for (int i = 1; i <= 5; ++i)
    {
        s.world.move_kinematic(pusher, {0.1f * i, 0, 0}, quat(1, 0, 0, 0));
        s.world.step();
        // The target is reached within the very step that follows the move, not approached over
        // several.
        EXPECT_NEAR(s.world.position(pusher).x, 0.1f * i, 1e-5f);
    }
    EXPECT_GT(s.world.velocity(ball).x, 0.5f);
}

TEST(PhysicsWorld, RaycastHitsOnlyTheMaskedLayerWithinReach)
{
    Scene s;
    s.add(BodyKind::Static, box({1, 1, 1}), {0, 0, 3}, 1, false, 8);
    BodyId far = s.add(BodyKind::Static, box({1, 1, 1}), {0, 0, 6}, 2, false, 9);
    // The direction is deliberately not of unit length. The distance still comes out as 5.5, the
    // near face of the box at 6, so it is measured in world units and not in multiples of the
    // direction. The mask has one bit per layer, so the nearer box on layer 8 is looked through.
    auto hit = s.world.raycast({0, 0, 0}, {0, 0, 2}, 100, 1u << 9);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->part, tag(2));
    EXPECT_EQ(hit->body, far);
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 5.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-3f);

    // With all layers allowed, the nearest box wins.
    EXPECT_EQ(s.world.raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers)->part, tag(1));
    // A reach of 5 ends half a unit before the face at 5.5.
    EXPECT_FALSE(s.world.raycast({0, 0, 0}, {0, 0, 1}, 5, 1u << 9));
    // A zero direction cannot be normalised; it has to count as a miss and not yield a hit at some
    // undefined place.
    EXPECT_FALSE(s.world.raycast({0, 0, 0}, {0, 0, 0}, 100, kAllLayers));
    // A body taken out of the world still exists but is no longer seen by queries.
    s.world.set_in_world(far, false);
    EXPECT_FALSE(s.world.raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 9));
}

TEST(PhysicsWorld, OverlapSphereFindsPartsByLayer)
{
    Scene s;
    // Against a query sphere of radius 1 at the origin, this one comes as near as 0.5 and is
    // found. The next reaches 0.7 but is on layer 3, outside the mask, and the third comes no
    // nearer than 3.5.
    s.add(BodyKind::Static, sphere(0.5f), {1, 0, 0}, 1, false, 0);
    s.add(BodyKind::Dynamic, sphere(0.5f), {0, 1.2f, 0}, 2, false, 3);
    s.add(BodyKind::Static, sphere(0.5f), {4, 0, 0}, 3, false, 0);
    // Two parts of one body: the first has its near face at 0.7 and is found, the second begins at
    // 4.5 and is not. The query answers by part, so one part inside must not bring in the rest of
    // its body.
    PartDesc parts[2] = {
        {.shape = box({1, 1, 1}),
         .position = {-1.2f, 0, 0},
         .id = s.world.new_part_id(),
         .user = tag(4)},
        {.shape = box({1, 1, 1}),
         .position = {-5, 0, 0},
         .id = s.world.new_part_id(),
         .user = tag(5)},
    };
    s.world.create_body({.kind = BodyKind::Dynamic}, parts);
    std::vector<QueryPart> found;
    // No step has run yet, so freshly created bodies must already be visible to queries.
    s.world.overlap_sphere({0, 0, 0}, 1.0f, 1u << 0, found);
    std::vector<void*> users;
    for (const QueryPart& q : found)
        users.push_back(q.part);
    // Sorted because the order in which the query lists its parts is not part of what is checked.
    std::sort(users.begin(), users.end());
    EXPECT_EQ(users, (std::vector<void*>{tag(1), tag(4)}));
}

TEST(PhysicsWorld, CompoundTouchNamesThePartThatTouched)
{
    Scene s;
    s.add(BodyKind::Static, box({1, 0.2f, 1}), {2, 0, 0}, 1); // under the right part only
    PartDesc parts[2] = {
        {.shape = box({1, 1, 1}),
         .position = {-2, 0, 0},
         .id = s.world.new_part_id(),
         .user = tag(2)},
        {.shape = box({1, 1, 1}),
         .position = {2, 0, 0},
         .id = s.world.new_part_id(),
         .user = tag(3)},
    };
    BodyId body = s.world.create_body({.kind = BodyKind::Dynamic, .position = {0, 1, 0}}, parts);
    Touch t;
    // ASSERT rather than EXPECT, since t holds nothing worth checking unless a touch was found.
    ASSERT_GE(s.steps_until_touch(60, &t), 0);
    EXPECT_EQ(t.part_b, tag(3));
    EXPECT_EQ(t.body_b, body);
    // The centre of mass sits between the two parts, so the origin reads back where it was put.
    EXPECT_NEAR(s.world.position(body).x, 0, 0.1f);
}

TEST(PhysicsWorld, FastShotIntoACompoundNamesOnlyThePartItHits)
{
    // A car-like kinematic body of three boxes in a row; a fast shot at the middle one.
    Scene s;
    // The boxes stand at -1.2, 0 and 1.2, each one unit wide, so they are 0.2 apart and the shot
    // along x = 0 can meet just the middle one, tag 11.
    PartDesc parts[3];
    for (int i = 0; i < 3; ++i)
        parts[i] = {.shape = box({1, 1, 1}),
                    .position = {static_cast<float>(i - 1) * 1.2f, 0, 0},
                    .id = s.world.new_part_id(),
                    .user = tag(10 + static_cast<uintptr_t>(i))};
    s.world.create_body({.kind = BodyKind::Kinematic, .position = {0, 0, 5}}, parts);
    BodyId shot = s.add(BodyKind::Dynamic, sphere(0.05f), {0, 0, -5}, 2, false, 0, 0.1f);
    s.world.set_use_gravity(shot, false);
    // Three units a step takes the ball from 4 to 7 in the fourth step, right across the box
    // between 4.5 and 5.5. The hit is found along the path, and it must be credited to the part on
    // that path.
    s.world.set_velocity(shot, {0, 0, 150});
    std::vector<void*> hit;
    for (int i = 0; i < 20; ++i)
    {
        s.world.step();
        // Takes whichever side is not the shot, so the check does not depend on the order of part
        // ids.
        for (const Touch& t : s.world.begun_touches())
            hit.push_back(t.part_a == tag(2) ? t.part_b : t.part_a);
    }
    ASSERT_FALSE(hit.empty());
    for (void* p : hit)
        EXPECT_EQ(p, tag(11)); // never the first box
}

TEST(PhysicsWorld, JointsHoldLimbsAndGoWithTheirBody)
{
    Scene s;
    BodyId upper = s.add(BodyKind::Dynamic, box({0.2f, 1, 0.2f}), {0, 0, 0}, 1);
    BodyId lower = s.add(BodyKind::Dynamic, box({0.2f, 1, 0.2f}), {0, -1, 0}, 2);
    // With 0 in place of a second body the hinge holds the limb to the world: the point 0.5 above
    // its centre, its upper end, must stay where it is.
    JointId hinge = s.world.create_hinge_joint(upper, 0, {0, 0.5f, 0}, {1, 0, 0}, true, -30, 30);
    // The two limbs meet at y = -0.5, the upper one's lower end and the lower one's upper end, so
    // their centres stay about one unit apart while they swing.
    JointId ball = s.world.create_ball_joint(lower, upper, {0, -0.5f, 0}, {0, -1, 0}, {1, 0, 0},
                                             BallJointLimits{});
    s.world.add_force(lower, {0, 0, 3}, ForceMode::VelocityChange);
    for (int i = 0; i < 100; ++i)
        s.world.step();
    EXPECT_NEAR(glm::length(s.world.position(upper) - vec3(0, 0.5f, 0)), 0.5f, 0.05f);
    EXPECT_NEAR(glm::length(s.world.position(lower) - s.world.position(upper)), 1.0f, 0.05f);
    EXPECT_TRUE(s.world.joint_exists(ball));
    // Destroying a body takes along the joints that name it. The ball joint names the lower limb
    // and goes, the hinge names only the upper one and stays. The step at the end shows that the
    // world can still be solved afterwards.
    s.world.destroy_body(lower);
    EXPECT_FALSE(s.world.joint_exists(ball));
    EXPECT_TRUE(s.world.joint_exists(hinge));
    s.world.step();
}

// Moving parts in place gives the body that building it with the parts there would: centre of
// mass, inertia (the same fall and spin afterwards), the origin's pose and the velocities kept.
TEST(PhysicsWorld, PartsMovedInPlaceBehaveAsABodyBuiltThere)
{
    struct Case
    {
        const char* name;
        std::vector<PartPose> from, to;
    };
    const quat tilted = glm::angleAxis(0.7f, glm::normalize(vec3(1, 2, 0)));
    const Case cases[] = {
        {"one part slides", {{{0, 0, 0}, {1, 0, 0, 0}}}, {{{0.5f, 0.2f, 0}, tilted}}},
        {"one of two swings out",
         {{{-1, 0, 0}, {1, 0, 0, 0}}, {{1, 0, 0}, {1, 0, 0, 0}}},
         {{{-1, 0, 0}, {1, 0, 0, 0}}, {{2.5f, 0.5f, 0}, tilted}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The heights differ by index, 0.5 and then 1.5, so the two parts cannot be mistaken for
        // each other. Poses are matched to parts by position in the list, so from and to must be
        // of equal length and order.
        auto parts_at = [&](PhysicsWorld& w, const std::vector<PartPose>& poses) {
            std::vector<PartDesc> parts;
            for (size_t i = 0; i < poses.size(); ++i)
                parts.push_back({.shape = box({1, 0.5f + float(i), 1}),
                                 .position = poses[i].position,
                                 .rotation = poses[i].rotation,
                                 .id = w.new_part_id()});
            return parts;
        };
        const BodyDesc at{.kind = BodyKind::Dynamic, .position = {0, 5, 0}, .mass = 3};
        // Two separate worlds, so both bodies can start at the same place without colliding.
        PhysicsWorld moved, built;
        BodyId a = moved.create_body(at, parts_at(moved, c.from));
        BodyId b = built.create_body(at, parts_at(built, c.to));
        for (auto [w, body] : {std::pair{&moved, a}, std::pair{&built, b}})
        {
            w->set_velocity(body, {1, 0, 0});
            w->set_angular_velocity(body, {0, 0, 2});
        }
        // The velocities were set before this call, so the move has to carry them over, while the
        // built body had its parts in place from the start.
        moved.set_part_poses(a, c.to);
        EXPECT_NEAR(glm::length(moved.position(a) - vec3(0, 5, 0)), 0, 1e-5f);
        EXPECT_NEAR(glm::length(moved.center_of_mass(a) - built.center_of_mass(b)), 0, 1e-5f);
        // Thirty steps let a small error in the centre of mass or the inertia grow until the poses
        // and spins visibly part.
        for (int i = 0; i < 30; ++i)
        {
            moved.step();
            built.step();
        }
        EXPECT_NEAR(glm::length(moved.position(a) - built.position(b)), 0, 1e-4f);
        EXPECT_NEAR(glm::length(moved.angular_velocity(a) - built.angular_velocity(b)), 0, 1e-4f);
    }
}

// The room kept ahead is a guess: a pile of bodies far beyond it steps as any other.
TEST(PhysicsWorld, AStepBeyondTheReservedRoomStillSolves)
{
    Scene s;
    // Room for one body and one contact and none for joints, against 25 bodies and a joint below,
    // so every one of these guesses is exceeded.
    s.world.reserve({.expected_bodies = 1,
                     .expected_contacts = 1,
                     .expected_joints = 0,
                     .expected_joint_rows = 0});
    s.add(BodyKind::Static, box({20, 1, 20}), {0, -0.5f, 0}, 1);
    std::vector<BodyId> pile;
    // Four columns 1.5 apart and six rows 1.1 apart. The lowest row stands on the ground, whose
    // top is at y = 0, and the others drop 0.1 onto the row beneath, which makes many contacts at
    // once.
    for (int i = 0; i < 24; ++i)
        pile.push_back(s.add(BodyKind::Dynamic, box({1, 1, 1}),
                             {float(i % 4) * 1.5f, 0.5f + float(i / 4) * 1.1f, 0},
                             10u + uint32_t(i)));
    // Ties the first box to the one directly above it, so that joint rows are needed as well.
    s.world.create_ball_joint(pile[0], pile[4], {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {});
    for (int i = 0; i < 200; ++i)
        s.world.step();
    for (BodyId b : pile)
        EXPECT_GT(s.world.position(b).y, 0.3f); // resting on the ground or on one another
}

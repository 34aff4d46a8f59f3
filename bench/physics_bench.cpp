// Physics step cost: 300 dynamic boxes dropped on a static ground with 100 downward ray casts
// per step, through our layer and in plain Bullet. The scene is dropped afresh every 250 steps
// (5 s of game time) so that falling, stacking and sleeping all count.
#include "game_services.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <memory>
#include <vector>

namespace
{
constexpr int kBoxes = 300;
constexpr int kRays = 100;
// The reset comes before the step of every 250th iteration, so the first drop lasts 249 steps and
// the next ones 250.
constexpr int kStepsPerDrop = 250;
constexpr float kStep = 0.02f;

// Valid for i from 0 to 299: three layers of 10 by 10. Box 237 is layer 2, row 3, column 7, so it
// starts at (3.5, 5, -2.5). Unit boxes begin 0.5 apart sideways and 1 apart in height, touching
// nothing.
platform::vec3 box_start(int i)
{
    int layer = i / 100, row = (i % 100) / 10, col = i % 10;
    return {col * 1.5f - 7.0f, 1.0f + layer * 2.0f, row * 1.5f - 7.0f};
}

// The grid matches the box columns but is shifted by 0.2 in x and 0.1 in z, so each ray starts
// over a column, off its centre. Ray 37 starts at (3.3, 20, -2.6).
platform::vec3 ray_origin(int i)
{
    return {(i % 10) * 1.5f - 7.2f, 20.0f, (i / 10) * 1.5f - 7.1f};
}

void BM_PhysicsWorld300(benchmark::State& state)
{
    using namespace platform;
    set_log_quiet(true);
    bench::GameServices services;
    World world{services};
    Physics& physics = world.subsystem<Physics>();
    Object& ground = world.create_object("Ground");
    // A ground 1 high centred at -0.5 has its top at y = 0, so the lowest boxes, centred at y = 1,
    // fall half a unit.
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<BoxCollider>()->size = {100, 1, 100};
    std::vector<Object*> boxes;
    for (int i = 0; i < kBoxes; ++i)
    {
        Object& box = world.create_object("Box");
        box.transform().set_position(box_start(i));
        box.add_component<BoxCollider>();
        box.add_component<Rigidbody>();
        boxes.push_back(&box);
    }
    int step = 0;
    int hits = 0;
    for (auto _ : state)
    {
        if (++step % kStepsPerDrop == 0)
        {
            state.PauseTiming();
            for (int i = 0; i < kBoxes; ++i)
            {
                boxes[i]->transform().set_position_and_rotation(box_start(i), quat(1, 0, 0, 0));
                Rigidbody& rb = *boxes[i]->get_component<Rigidbody>();
                // Without this the boxes would carry the speed of the last drop into the new one.
                rb.set_velocity({0, 0, 0});
                rb.set_angular_velocity({0, 0, 0});
            }
            state.ResumeTiming();
        }
        world.frame(kStep); // one fixed step: sync, Bullet, write-back, contact delivery
        for (int r = 0; r < kRays; ++r)
            hits += physics.raycast(ray_origin(r), {0, -1, 0}, 50, kAllLayers).has_value();
    }
    benchmark::DoNotOptimize(hits);
}

void BM_PhysicsPlainBullet300(benchmark::State& state)
{
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // The world keeps pointers to the four objects above, which are declared first so that they
    // outlive it.
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});

    // Bullet takes half extents, so this is the same 100 x 1 x 100 ground as above.
    btBoxShape ground_shape({50, 0.5f, 50});
    // A mass of 0 makes the body static.
    btRigidBody::btRigidBodyConstructionInfo gci(0, nullptr, &ground_shape);
    gci.m_startWorldTransform.setOrigin({0, -0.5f, 0});
    // Bullet multiplies the friction of the two bodies: 0.6 x 0.6 gives 0.36 at a contact.
    gci.m_friction = 0.6f;
    btRigidBody ground(gci);
    world.addRigidBody(&ground);

    btBoxShape box_shape({0.5f, 0.5f, 0.5f});
    btVector3 inertia;
    // For a unit box of mass 1 this gives 1/6 about each axis; with zero inertia the boxes could
    // not tumble.
    box_shape.calculateLocalInertia(1, inertia);
    // Declared before the bodies that point to them, so the motion states are destroyed after
    // them.
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    auto start = [](int i) {
        platform::vec3 p = box_start(i);
        return btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z});
    };
    for (int i = 0; i < kBoxes; ++i)
    {
        motions.push_back(std::make_unique<btDefaultMotionState>(start(i)));
        btRigidBody::btRigidBodyConstructionInfo ci(1, motions.back().get(), &box_shape, inertia);
        ci.m_friction = 0.6f;
        boxes.push_back(std::make_unique<btRigidBody>(ci));
        world.addRigidBody(boxes.back().get());
    }
    int step = 0;
    int hits = 0;
    for (auto _ : state)
    {
        if (++step % kStepsPerDrop == 0)
        {
            state.PauseTiming();
            for (int i = 0; i < kBoxes; ++i)
            {
                btRigidBody& b = *boxes[i];
                b.setWorldTransform(start(i));
                b.setInterpolationWorldTransform(start(i));
                motions[i]->setWorldTransform(start(i));
                b.setLinearVelocity({0, 0, 0});
                b.setAngularVelocity({0, 0, 0});
                // A sleeping box is not integrated and would hang at its start position, so each
                // one is woken.
                b.activate(true);
                world.updateSingleAabb(&b);
            }
            state.ResumeTiming();
        }
        // With 0 as the maximum of substeps, Bullet takes exactly one step of the time given,
        // without interpolation.
        world.stepSimulation(kStep, 0, kStep);
        for (int r = 0; r < kRays; ++r)
        {
            platform::vec3 o = ray_origin(r);
            btVector3 from(o.x, o.y, o.z), to(o.x, o.y - 50, o.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world.rayTest(from, to, cb);
            hits += cb.hasHit();
        }
    }
    // The bodies are destroyed before the world, so they must leave it first.
    for (auto& b : boxes)
        world.removeRigidBody(b.get());
    world.removeRigidBody(&ground);
    benchmark::DoNotOptimize(hits);
}
} // namespace

// Both benchmarks run the same fixed count, so their times cover equal work: ten resets each.
BENCHMARK(BM_PhysicsWorld300)->Unit(benchmark::kMillisecond)->Iterations(2500);
BENCHMARK(BM_PhysicsPlainBullet300)->Unit(benchmark::kMillisecond)->Iterations(2500);

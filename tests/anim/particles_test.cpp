/*
 * Checks how particles are emitted, age, move and end, on two levels. The first tests drive the
 * bare simulation in fixed steps with an explicit emitter matrix, and read back counts and
 * billboards. The later ones load a parent and a child effect into a headless world and check how
 * play, stop and deactivation act on both, and what follows when the last particle is gone. The
 * simulation tests call play first and read particles only after a step has emitted them.
 */
#include "platform/render/particles.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace
{
using namespace platform;
constexpr float kDt = 1.0f / 50;
const glm::mat4 kAtOrigin(1);

// Equal ends of the lifetime range take chance out of the counts, and the pool of 10000 is too
// large to limit them.
ParticleSettings steady(float rate, float lifetime)
{
    ParticleSettings s;
    s.rateOverTime = rate;
    s.startLifetime = {lifetime, lifetime};
    s.maxParticles = 10000;
    s.duration = 1;
    return s;
}

// A system of `count` still particles emitted at once from the emitter.
ParticleSettings one_burst(int count, ParticleShape shape = ParticleShape::Point)
{
    // With a rate of 0 the burst is the only source, and a life of 10 s outlasts the runs that
    // keep it.
    ParticleSettings s = steady(0, 10);
    s.bursts = {{0, count}};
    s.startSpeed = {0, 0};
    s.shape = shape;
    return s;
}

// Adding 0.5 rounds to the nearest step, so a quotient just under a whole number does not lose
// one: 0.1 s is 5 steps. The result counts the steps in which simulate reported an end.
int run(ParticleSimulation& p, float seconds, const glm::mat4& at = kAtOrigin)
{
    int finished = 0;
    for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i)
        finished += p.simulate(kDt, at);
    return finished;
}

// After the first 0.5 s as many particles die as are born, so the count settles at 100 * 0.5 = 50.
// The margin allows for births and deaths falling a step apart.
TEST(ParticleSimulation, RateOverTimeFillsToRateTimesLifetime)
{
    ParticleSimulation p(steady(100, 0.5f));
    p.play();
    run(p, 2);
    EXPECT_NEAR(p.particle_count(), 50, 2);
    EXPECT_TRUE(p.is_playing());
    EXPECT_EQ(p.billboards().size(), static_cast<size_t>(p.particle_count()));
}

TEST(ParticleSimulation, AfterStopNoNewParticlesAndLiveOnesFinish)
{
    ParticleSimulation p(steady(100, 1));
    p.play();
    run(p, 2);
    int before = p.particle_count();
    EXPECT_NEAR(before, 100, 2);
    p.stop();
    // Playing means still emitting, alive means particles are left. Stop ends the first at once;
    // the second ends with the last particle.
    EXPECT_FALSE(p.is_playing());
    EXPECT_TRUE(p.is_alive());
    EXPECT_EQ(run(p, 0.5f), 0);
    // Ages are spread evenly over the 1 s life, so half a second takes the older half.
    EXPECT_NEAR(p.particle_count(), before / 2, 3);
    EXPECT_EQ(run(p, 0.6f), 1); // the step in which the last one died, reported once
    EXPECT_EQ(p.particle_count(), 0);
    EXPECT_FALSE(p.is_alive());
    EXPECT_EQ(run(p, 1), 0);

    // Playing again starts a new cycle.
    p.play();
    run(p, 0.5f);
    EXPECT_NEAR(p.particle_count(), 50, 2);
}

TEST(ParticleSimulation, BurstsFireOncePerCycle)
{
    ParticleSettings s = steady(0, 100);
    s.looping = false;
    // The second burst fires 5 particles twice, 0.1 s apart, at 0.5 and 0.6. So 0.55 s sees 10 + 5
    // = 15, and the end of the cycle 20.
    s.bursts = {{0, 10}, {0.5f, 5, 2, 0.1f}};
    ParticleSimulation once(s);
    once.play();
    run(once, 0.55f);
    EXPECT_EQ(once.particle_count(), 15);
    run(once, 1);
    EXPECT_EQ(once.particle_count(), 20);
    EXPECT_FALSE(once.is_playing()); // its one cycle is over
    EXPECT_TRUE(once.is_alive());
    once.play(); // a finished system plays a new cycle
    run(once, 0.1f);
    // The new cycle's first burst adds 10 to the 20 still living: playing again does not clear
    // them.
    EXPECT_EQ(once.particle_count(), 30);

    s.looping = true;
    s.duration = 0.5f;
    s.bursts = {{0, 3}};
    ParticleSimulation looping(s);
    looping.play();
    run(looping, 1.9f); // cycles start at 0, 0.5, 1 and 1.5
    EXPECT_EQ(looping.particle_count(), 12);
    EXPECT_TRUE(looping.is_playing());
    looping.play(); // already playing: the cycle goes on
    // This step ends at 1.92 s, short of the cycle at 2. A restart would fire the burst again and
    // give 15.
    run(looping, 0.02f);
    EXPECT_EQ(looping.particle_count(), 12);
}

// The rate asks for 2000 particles a step against a pool of 30. With a life of 5 s none dies
// within the run to make room.
TEST(ParticleSimulation, PoolCapsLiveParticles)
{
    ParticleSettings s = steady(100000, 5);
    s.maxParticles = 30;
    ParticleSimulation p(s);
    p.play();
    run(p, 0.5f);
    EXPECT_EQ(p.particle_count(), 30);
}

// Billboard positions are in world coordinates. In world space a particle keeps the place where it
// was emitted; in local space it is placed by the emitter's present matrix. The start speed is 0,
// so nothing else moves it and exact comparison works.
TEST(ParticleSimulation, WorldSpaceStaysLocalSpaceFollows)
{
    glm::mat4 first = glm::translate(glm::mat4(1), {5, 0, 0});
    glm::mat4 moved = glm::translate(glm::mat4(1), {0, 0, 10});
    for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local})
    {
        ParticleSettings s = one_burst(1);
        s.simulationSpace = space;
        ParticleSimulation p(s);
        p.play();
        p.simulate(kDt, first);
        ASSERT_EQ(p.particle_count(), 1);
        EXPECT_EQ(p.billboards()[0].position, vec3(5, 0, 0));
        p.simulate(kDt, moved);
        vec3 expected = space == SimulationSpace::World ? vec3(5, 0, 0) : vec3(0, 0, 10);
        EXPECT_EQ(p.billboards()[0].position, expected);
    }
}

TEST(ParticleSimulation, GravityPullsDown)
{
    ParticleSettings s = one_burst(1);
    s.gravityModifier = 2;
    ParticleSimulation p(s);
    p.play();
    p.simulate(kDt, kAtOrigin); // emitted at rest
    run(p, 1);                  // 50 steps: v_n = 2 g n dt, y = -2 g dt^2 n(n+1)/2
    float g = 9.81f * 2;
    // Velocity changes before position in each step, hence n(n+1)/2. The result is about -10.006,
    // not the -9.81 of the exact parabola, and the tolerance tells them apart.
    EXPECT_NEAR(p.billboards()[0].position.y, -g * kDt * kDt * 50 * 51 / 2, 1e-3f);
    EXPECT_EQ(p.billboards()[0].position.x, 0);
}

TEST(ParticleSimulation, ShapesPlaceAndAimParticles)
{
    ParticleSettings s = one_burst(300, ParticleShape::Sphere);
    s.radius = 2;
    ParticleSimulation sphere(s);
    sphere.play();
    sphere.simulate(kDt, kAtOrigin);
    float farthest = 0;
    for (const ParticleBillboard& b : sphere.billboards())
        farthest = std::max(farthest, glm::length(b.position));
    // The upper bound catches particles outside the sphere, the lower one a shape that shrinks
    // towards its center.
    EXPECT_LE(farthest, 2.0001f);
    EXPECT_GT(farthest, 1.5f);

    // A cone of 30 degrees from a point, turned to face +x: every particle flies within 30 degrees
    // of +x.
    s = one_burst(300, ParticleShape::Cone);
    // With radius 0 all particles start at the emitter, so a particle's position also gives its
    // direction of flight.
    s.radius = 0;
    s.angle = 30;
    s.startSpeed = {1, 1};
    s.simulationSpace = SimulationSpace::World;
    // A turn of 90 degrees about up takes forward, +z, to +x.
    glm::mat4 facing_x = glm::mat4_cast(angle_axis(90, kUp));
    ParticleSimulation cone(s);
    cone.play();
    cone.simulate(kDt, facing_x);
    // The particles must leave the origin before their positions are normalized: a zero vector has
    // no direction.
    run(cone, 0.2f, facing_x);
    float widest = 0;
    for (const ParticleBillboard& b : cone.billboards())
        widest = std::max(widest, glm::degrees(std::acos(glm::normalize(b.position).x)));
    EXPECT_LE(widest, 30.01f);
    EXPECT_GT(widest, 20);
}

TEST(ParticleSimulation, StartRangesAndOverLifetimeModules)
{
    ParticleSettings s = one_burst(200);
    s.startLifetime = {1, 1};
    s.startSize = {1, 3};
    s.startColor = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    ParticleSimulation ranged(s);
    ranged.play();
    ranged.simulate(kDt, kAtOrigin);
    float lo = 10, hi = 0;
    for (const ParticleBillboard& b : ranged.billboards())
    {
        lo = std::min(lo, b.size);
        hi = std::max(hi, b.size);
        // The sum stays 1 only if one blend factor serves all channels of a particle; separate
        // ones would break it.
        EXPECT_NEAR(b.color.r + b.color.b, 1, 1e-5f); // a blend of the two
    }
    EXPECT_GE(lo, 1);
    EXPECT_LE(hi, 3);
    // Among 200 draws from 1 to 3, some should fall in the lowest and the highest tenth, which
    // shows that the whole range is used.
    EXPECT_LT(lo, 1.2f);
    EXPECT_GT(hi, 2.8f);

    s = one_burst(1);
    s.startLifetime = {1, 1};
    s.startSize = {2, 2};
    // The curve is read at the share of life spent and multiplies the start size: at half its life
    // the particle measures 2 * 0.5 = 1.
    s.sizeOverLifetime = AnimationCurve::linear(0, 0, 1, 1);
    s.colorOverLifetime = Gradient::two({1, 1, 1, 1}, {0, 0, 0, 0});
    ParticleSimulation aging(s);
    aging.play();
    aging.simulate(kDt, kAtOrigin);
    run(aging, 0.5f); // age 0.5 s of 1
    const ParticleBillboard& b = aging.billboards()[0];
    EXPECT_NEAR(b.size, 1, 0.01f);
    EXPECT_NEAR(b.color.g, 0.5f, 0.01f);
    EXPECT_NEAR(b.color.a, 0.5f, 0.01f);
}
} // namespace

#include "headless_world.h"
#include "platform/render/particles_system.h"

namespace
{
// The extra fields are pasted in as text, so they must be empty or begin with a comma. A field the
// scene already has, such as startLifetime, must take the value given last for the fault cases to
// work.
std::string smoke_scene(const std::string& fields)
{
    return R"({"objects": [{"name": "Smoke", "components": [{"type": "ParticleSystem",
        "rateOverTime": 50, "startLifetime": 1, "maxParticles": 100, "startSpeed": [1, 2],
        "startColor": [[1, 1, 1], "#808080"], "bursts": [{"time": 0, "count": 5}])" +
           fields + R"(}], "children": [{"name": "Sparks", "components": [
        {"type": "ParticleSystem", "playOnAwake": false, "looping": false, "rateOverTime": 0,
         "bursts": [{"time": 0, "count": 8}]}]}]}]})";
}

TEST(ParticleSystem, CountsAfterStopFallToNoneThenTheStopActionApplies)
{
    struct Case
    {
        const char* action;
        bool destroyed, active;
    };
    const Case cases[] = {
        {"None", false, true}, {"Destroy", true, false}, {"Deactivate", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.action);
        HeadlessWorld w;
        w.dt = 0.05;
        ASSERT_TRUE(w.load_text(smoke_scene(std::string(R"(, "stopAction": ")") + c.action + "\"")))
            << w.all_errors();
        Object* smoke = w.world.find("Smoke");
        auto* ps = smoke->get_component<ParticleSystem>();
        EXPECT_TRUE(ps->is_playing()); // played on awake
        w.step(40);                    // 2 s: 50 a second living 1 s
        EXPECT_NEAR(ps->particle_count(), 50, 3);
        ps->stop();
        EXPECT_FALSE(ps->is_playing());
        w.step(10);
        EXPECT_NEAR(ps->particle_count(), 25, 3); // no new ones; the old ones live out their life
        EXPECT_TRUE(ps->is_drawn());
        // 10 + 11 steps of 0.05 s make 1.05 s since the stop, just past the 1 s life, so the last
        // particle is gone and the action has run.
        w.step(11);
        Ref<Object> ref(smoke);
        EXPECT_EQ(static_cast<bool>(ref), !c.destroyed);
        if (ref)
        {
            EXPECT_EQ(ps->particle_count(), 0);
            EXPECT_EQ(smoke->active_self(), c.active);
        }
    }
}

// Sparks does not play on awake, so its 8 particles can only come from the call on its parent.
TEST(ParticleSystem, PlayAndStopReachTheSystemsBelow)
{
    HeadlessWorld w;
    ASSERT_TRUE(w.load_text(smoke_scene(""))) << w.all_errors();
    auto* smoke = w.world.find("Smoke")->get_component<ParticleSystem>();
    auto* sparks = w.world.find("Sparks")->get_component<ParticleSystem>();
    EXPECT_FALSE(sparks->is_playing());
    smoke->stop();
    smoke->play();
    w.step();
    EXPECT_EQ(sparks->particle_count(), 8);
    EXPECT_EQ(ParticleSystems::of(w.world).systems().size(), 2u);
    smoke->stop();
    EXPECT_FALSE(sparks->is_playing());
    // An inactive effect shows nothing and is not in the list to draw.
    w.world.find("Smoke")->set_active(false);
    // No step runs after the deactivation, so the call itself must clear the particles and take
    // both systems off the list.
    EXPECT_EQ(sparks->particle_count(), 0);
    EXPECT_TRUE(ParticleSystems::of(w.world).systems().empty());
}

// The cases are a range given backwards, an unknown name, a wrong type and curve keys whose times
// fall. Each message must carry both component and field.
TEST(ParticleSystem, BadFieldsAreDataFaultsNamingTheField)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(, "startLifetime": [2, 1])", "ParticleSystem.startLifetime"},
        {R"(, "shape": "Torus")", "ParticleSystem.shape"},
        {R"(, "startColor": 5)", "ParticleSystem.startColor"},
        {R"(, "sizeOverLifetime": [[1, 0], [0, 1]])", "ParticleSystem.sizeOverLifetime"},
    };
    for (auto [fields, message] : cases)
    {
        SCOPED_TRACE(fields);
        HeadlessWorld w;
        EXPECT_FALSE(w.load_text(smoke_scene(fields)));
        EXPECT_NE(w.all_errors().find(message), std::string::npos) << w.all_errors();
    }
}
} // namespace

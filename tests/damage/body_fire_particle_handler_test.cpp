// Fire emitters stop on their own after 1.5 s of game time, by a delayed call by name.
#include "damage/body_fire_particle_handler.h"
#include "headless_world.h"
#include "platform/core/registry.h"
#include "platform/render/particles_system.h"

#include <gtest/gtest.h>

using namespace game;

namespace
{
// The emitter lives for 1 s per particle and would go on emitting by itself; the handler on the
// same object refers to it through the object's id and stops it.
const char* kFire = R"({"objects": [{"name": "Fire", "id": "fire", "components": [
    {"type": "ParticleSystem", "rateOverTime": 60, "startLifetime": 1, "startSpeed": 1},
    {"type": "BodyFireParticleHandler", "particleSystem": "#fire/ParticleSystem"}]}]})";
}

TEST(BodyFireParticleHandler, StopsEmittingAfterItsBurnTimeOfGameTime)
{
    struct Case
    {
        float time_scale;
        float real_seconds_still_burning, real_seconds_stopped;
    };
    // In slow motion the 1.5 s of game time last longer in real time.
    const Case cases[] = {{1, 1.4f, 1.6f}, {0.3f, 4.9f, 5.1f}};
    // At a scale of 0.3 the stop falls at 1.5 / 0.3 = 5 real seconds, so 4.9 s (1.47 s of game
    // time) is just before it and 5.1 s (1.53 s) just after.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time_scale);
        HeadlessWorld w;
        ASSERT_TRUE(w.load_text(kFire)) << w.all_errors();
        w.world.time().set_time_scale(c.time_scale);
        auto& fire = *w.world.find("Fire")->get_component<platform::ParticleSystem>();
        int frames = 0;
        auto run_until = [&](float real) {
            // The frame count carries over between calls, so the argument is time since the start
            // and not a further wait: 1.4 s runs 84 frames, then 1.6 s adds only 12 more.
            while (frames < static_cast<int>(real * 60))
            {
                w.step();
                ++frames;
            }
        };
        run_until(c.real_seconds_still_burning);
        EXPECT_TRUE(fire.is_playing());
        run_until(c.real_seconds_stopped);
        EXPECT_FALSE(fire.is_playing());
        EXPECT_GT(fire.particle_count(), 0) << "flames already out live out their life";
        w.world.time().set_time_scale(1);
    }
}

TEST(BodyFireParticleHandler, TheStopIsAnOperationByName)
{
    const platform::TypeInfo& t = platform::type_of<BodyFireParticleHandler>();
    // The delayed call finds its target by this string, so the spelling must match the registered
    // operation exactly; correcting it in one place alone would break the lookup.
    ASSERT_NE(t.op("StopPaticleSystem"), nullptr);
    HeadlessWorld w;
    ASSERT_TRUE(w.load_text(kFire)) << w.all_errors();
    w.step();
    EXPECT_TRUE(w.world.find("Fire")->get_component<BodyFireParticleHandler>()->is_invoking(
        "StopPaticleSystem"));
}

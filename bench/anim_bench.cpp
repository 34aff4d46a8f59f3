// Animation and particle speed: one frame's simulation of a full particle budget, and of a crowd
// of animated objects.
#include "game_services.h"
#include "platform/anim/anim_system.h"
#include "platform/anim/animation.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/render/particles.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{
using namespace platform;

// 20,000 live particles in steady state: 10 systems of 2,000, each emitting what dies.
void BM_Particles20k(benchmark::State& state)
{
    ParticleSettings s;
    s.maxParticles = 2000;
    s.startLifetime = {1.0f, 2.0f};
    s.rateOverTime = 4000; // more than the pool takes: it stays full
    s.startSpeed = {2, 5};
    s.startSize = {0.1f, 0.3f};
    s.gravityModifier = 0.5f;
    s.shape = ParticleShape::Cone;
    s.simulationSpace = SimulationSpace::World;
    s.colorOverLifetime = Gradient::two({1, 0.8f, 0.2f, 1}, {0.3f, 0.3f, 0.3f, 0});
    s.sizeOverLifetime = AnimationCurve({{0, 0.5f, 0, 2}, {1, 1.5f, 0, 0}});
    std::vector<ParticleSimulation> systems(10);
    glm::mat4 at(1);
    for (size_t i = 0; i < systems.size(); ++i)
    {
        systems[i].configure(s);
        systems[i].seed(i + 1);
        systems[i].play();
        for (int f = 0; f < 120; ++f)
            systems[i].simulate(1.0f / 60, at);
    }
    int live = 0;
    for (auto _ : state)
    {
        live = 0;
        for (ParticleSimulation& p : systems)
        {
            p.simulate(1.0f / 60, at);
            live += p.particle_count();
        }
        benchmark::DoNotOptimize(systems.front().billboards().data());
    }
    state.counters["live"] = live;
}
BENCHMARK(BM_Particles20k)->Unit(benchmark::kMicrosecond);

// One frame's animation step for 200 objects, each looping a clip that keys its position,
// rotation and scale (six curves) and bobs a child: the shape of a crowd of moving enemies.
void BM_Animated200(benchmark::State& state)
{
    bench::GameServices services;
    World world{services};
    AssetLibrary library(GW_SOURCE_DIR "/assets");
    std::string objects;
    for (int i = 0; i < 200; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "Unit", "components": [
            {"type": "Animation", "clips": [{"name": "Drive", "wrapMode": "Loop", "curves": [
            {"property": "localPosition.x", "keys": [[0, 0, 0, 0], [0.5, 1, 0, 0], [1, 0, 0, 0]]},
            {"property": "localPosition.y", "keys": [[0, 0, 2, 2], [1, 2, 2, 2]]},
            {"property": "localEulerAngles.y", "keys": [[0, 0], [0.5, 30], [1, 0]]},
            {"property": "localEulerAngles.z", "keys": [[0, -5], [1, 5]]},
            {"property": "localScale.y", "keys": [[0, 1], [0.5, 1.1], [1, 1]]},
            {"path": "Body", "property": "localPosition.y", "keys": [[0, 0], [0.25, 0.1], [1, 0]]}]}]}],
            "children": [{"name": "Body"}]})";
    std::vector<std::string> errors;
    if (!library.build_scene_text(world, R"({"objects": [)" + objects + "]}", "bench", errors))
    {
        state.SkipWithError(errors.empty() ? "scene" : errors.front().c_str());
        return;
    }
    AnimationSystem& anim = AnimationSystem::of(world);
    for (auto _ : state)
        anim.animate(1.0f / 60);
    std::vector<Animation*> all;
    world.find_objects_of_type(all);
    state.counters["playing"] = static_cast<double>(all.size());
}
BENCHMARK(BM_Animated200)->Unit(benchmark::kMicrosecond);
} // namespace

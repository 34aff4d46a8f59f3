// Animation and particle speed: one frame's simulation of a full particle budget, and of a crowd
// of animated objects.
#include "platform/render/particles.h"

#include <benchmark/benchmark.h>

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
} // namespace

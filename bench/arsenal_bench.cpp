// The heaviest scene of the game: back-view waves of six under the player's whole arsenal at
// once: bombs, sticky bombs and the shield at level 4, four drones, and the machine gun held down
// at its fastest. A frame's game code and physics, and its heap allocations in steady frames
// (those in which nothing was made).
#include "alloc_counter.h"
#include "fight_scene.h"
#include "platform/core/input.h"
#include "platform/core/world.h"
#include "player/player_drone_handler.h"
#include "run_scene_setup.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The run's spawner and the player's car, kept whole whatever hits it.
constexpr const char* kScene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 7, -13]},
     "components": [{"type": "Camera"}, {"type": "CameraMovement", "cameraRefs": ["#v0", "#v1"]}]},
    {"name": "V0", "id": "v0"}, {"name": "V1", "id": "v1"},
    {"prefab": "game_manager"},
    {"name": "Parallax", "components": [{"type": "ParallaxHandler"}]},
    {"prefab": "fight", "children": [
      {"name": "Effects", "components": [{"type": "ParticleManager", "coin": "#coin",
        "damageTextParticle": "#damageText"}]},
      {"name": "PlayerCar", "children": [{"name": "Frame",
      "children": [{"name": "Body", "components": [
        {"type": "HealthHandler", "startHealth": 1000000000}]}]}]}]},
    {"prefab": "enemy_waves"},
    {"prefab": "coin", "id": "coin", "active": false,
     "components": [{"type": "CoinMoveToTarget", "targetTransform": "#v0"}]},
    {"prefab": "damage_text", "id": "damageText", "active": false}]})";

constexpr int kWarmUpFrames = 240; // the first wave runs in, the weapons' first rounds go off

void BM_FullArsenal(benchmark::State& state)
{
    RunSceneSetup setup(state, "gw-arsenal");
    if (!setup.ready)
        return;
    bench::FightScene fight(state, kScene, setup.folder);
    if (!fight.loaded)
        return;
    std::unique_ptr<platform::World>& world = fight.world;
    if (!bench::full_arsenal(*world))
    {
        state.SkipWithError("no spawner, upgrades or player's car");
        return;
    }
    game::EnemyCrowdHandler* spawner = game::EnemyCrowdHandler::instance.get();
    game::PlayerWeaponController* car = game::PlayerWeaponController::instance.get();
    world->input().press_pointer({640, 300});
    for (int i = 0; i < kWarmUpFrames; ++i)
        world->frame(1.0 / 60);
    std::vector<double> ms;
    ms.reserve(1 << 16);
    long long steady_allocs = 0, steady_frames = 0;
    const uint64_t made_before = world->objects_made();
    for (auto _ : state)
    {
        const uint64_t made = world->objects_made();
        const long long allocs = bench::allocation_count();
        const auto start = std::chrono::steady_clock::now();
        bench::trace_allocations(true);
        world->frame(1.0 / 60);
        bench::trace_allocations(false);
        bench::trace_mark(world->objects_made() == made ? "== quiet" : "== spawn");
        const auto end = std::chrono::steady_clock::now();
        if (world->objects_made() == made)
        {
            steady_allocs += bench::allocation_count() - allocs;
            ++steady_frames;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    double sum = 0;
    for (double m : ms)
        sum += m;
    std::sort(ms.begin(), ms.end());
    state.counters["drones"] = car->playerDroneHandler ? car->playerDroneHandler->droneCount : 0;
    state.counters["waves"] = spawner->waveNumber;
    state.counters["made_per_frame"] = static_cast<double>(world->objects_made() - made_before) /
                                       static_cast<double>(std::max<size_t>(ms.size(), 1));
    state.counters["steady_frames"] = static_cast<double>(steady_frames);
    state.counters["allocs_per_frame"] =
        steady_frames ? static_cast<double>(steady_allocs) / static_cast<double>(steady_frames) : 0;
    state.counters["ms_per_frame"] = ms.empty() ? 0 : sum / static_cast<double>(ms.size());
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}
BENCHMARK(BM_FullArsenal)->Unit(benchmark::kMillisecond)->Iterations(1800);
} // namespace

// The roster's costs: building a six-unit back-view wave with bikes among its cars (and whether a
// warm build reaches the heap), and a frame of six mixed units weaving and rolling their wheels,
// one of them swerving, physics included.
#include "alloc_counter.h"
#include "enemies/car_animation_movement.h"
#include "enemies/car_module_handler.h"
#include "enemies/enemy_crowd_handler.h"
#include "enemies/enemy_module_handler.h"
#include "game_services.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "run_scene_setup.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
using VT = game::EnemyCrowdHandler::VehicleTypes;

// The spawner of the run with the camera, the scenery speed and the managers a kill reaches.
constexpr const char* kScene = R"({"objects": [
    {"name": "Game", "components": [{"type": "GameManager"}]},
    {"name": "Xp", "components": [{"type": "XpManager", "xpCountByLevel": [1000000]}]},
    {"name": "Parallax", "components": [{"type": "ParallaxHandler"}]},
    {"name": "Ground", "transform": {"position": [0, -0.1, 0], "scale": [40, 0.2, 200]},
     "components": [{"type": "BoxCollider"}]},
    {"name": "V0", "id": "v0"}, {"name": "V1", "id": "v1"},
    {"name": "Cam", "components": [{"type": "CameraMovement", "cameraRefs": ["#v0", "#v1"]}]},
    {"prefab": "enemy_waves"}]})";

struct Waves
{
    platform::AssetLibrary library{GW_SOURCE_DIR "/assets"};
    bench::GameServices services;
    std::unique_ptr<platform::World> world;
    game::EnemyCrowdHandler* spawner = nullptr;

    Waves(benchmark::State& state, const std::string& data_folder)
        : services(data_folder), world(std::make_unique<platform::World>(services))
    {
        std::vector<std::string> errors;
        if (!library.build_scene_text(*world, kScene, "bench.json", errors))
        {
            state.SkipWithError(errors.empty() ? "the scene did not load" : errors[0].c_str());
            return;
        }
        world->frame(1.0 / 60);
        spawner = game::EnemyCrowdHandler::instance.get();
        // Six from behind: bikes and quad bikes among the cars, easy and medium.
        game::EnemyCrowdHandler::WaveData six;
        six.enemyTypes = {VT::BikeEasy, VT::PoliceCarEasy, VT::ATVBikeMedium,
                          VT::JeepEasy, VT::BikeMedium,    VT::FloraEasy};
        six.viewType = game::EnemyCrowdHandler::ViewType::BackView;
        spawner->waveDatas = {six};
        clear();
    }
    void clear()
    {
        for (const auto& unit : spawner->enemyModuleHandlers)
            if (unit)
                world->destroy(unit->object());
        world->frame(1.0 / 60);
    }
    void build()
    {
        spawner->waveNumber = 0;
        spawner->GenerateWave();
    }
};

void BM_GenerateWave6(benchmark::State& state)
{
    RunSceneSetup setup(state, "gw-wave");
    if (!setup.ready)
        return;
    Waves w(state, setup.folder);
    if (!w.spawner)
        return;
    w.build(); // warm: the templates' first copies fill the pools
    w.clear();
    long long allocations = 0;
    for (auto _ : state)
    {
        const long long before = bench::allocation_count();
        bench::trace_allocations(true);
        w.build();
        bench::trace_allocations(false);
        bench::trace_mark("== wave");
        allocations += bench::allocation_count() - before;
        state.PauseTiming();
        w.clear();
        state.ResumeTiming();
    }
    state.counters["allocs_per_wave"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GenerateWave6)->Unit(benchmark::kMicrosecond);

void BM_WaveFight6(benchmark::State& state)
{
    RunSceneSetup setup(state, "gw-wavefight");
    if (!setup.ready)
        return;
    Waves w(state, setup.folder);
    if (!w.spawner)
        return;
    w.build();
    // One normal car attacks from where it stands; the others weave beside it.
    for (const auto& unit : w.spawner->enemyModuleHandlers)
        if (unit->carModuleHandler && unit->carModuleHandler->carAnimationMovement->carType ==
                                          game::CarAnimationMovement::CarType::Normal)
        {
            unit->carModuleHandler->carAnimationMovement->onAttackPoint = true;
            break;
        }
    for (int i = 0; i < 240; ++i) // past the run-ins
        w.world->frame(1.0 / 60);
    std::vector<double> ms;
    ms.reserve(1 << 16);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        w.world->frame(1.0 / 60);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    double sum = 0;
    for (double m : ms)
        sum += m;
    std::sort(ms.begin(), ms.end());
    state.counters["ms_per_frame"] = ms.empty() ? 0 : sum / static_cast<double>(ms.size());
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}
BENCHMARK(BM_WaveFight6)->Unit(benchmark::kMillisecond)->Iterations(1200);
} // namespace

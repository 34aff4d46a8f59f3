// Tearing a car apart: a Medium police car on a road is shot through its upper body, every part
// breaks off and the driver falls out as a ragdoll. The frame of the tear-apart, then the worst
// frame of the 2 s that the pieces and the ragdoll fly, physics included.
#include "damage/dm_part_damage_handler.h"
#include "damage/health_handler.h"
#include "game_services.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/layer_mask.h"
#include "temp_data.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

namespace
{
constexpr double kDt = 1.0 / 60;
constexpr int kSettleFrames = 30;  // the car starts and its bars show before the shot
constexpr int kFlightFrames = 120; // the 2 s that broken pieces live

constexpr const char* kScene = R"({"objects": [
    {"name": "SlowMotion", "components": [{"type": "SlowMotionManager"}]},
    {"name": "Road", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [60, 1, 200]}]},
    {"prefab": "enemy_car_medium", "name": "Car"}]})";

double ms_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_TearApartRagdoll(benchmark::State& state)
{
    TempData data;
    platform::AssetLibrary library(GW_SOURCE_DIR "/assets");
    double tear_ms = 0, worst_sum = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        bench::GameServices services(data.folder);
        auto world = std::make_unique<platform::World>(services);
        std::vector<std::string> errors;
        if (!library.build_scene_text(*world, kScene, "bench.json", errors))
        {
            state.SkipWithError(errors.empty() ? "the car did not load" : errors[0].c_str());
            return;
        }
        for (int i = 0; i < kSettleFrames; ++i)
            world->frame(kDt);
        platform::Object* body = world->find("UpperBody");
        platform::Object* driver = world->find("Driver");
        if (!body || !driver)
        {
            state.SkipWithError("the car has no UpperBody or Driver");
            return;
        }
        auto& upper = *body->get_component<game::DMPartDamageHandler>();
        const int all = static_cast<int>(upper.healthHandler->currentHealth) + 1;
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        upper.DamagePart(all, nullptr, false);
        world->frame(kDt);
        tear_ms += ms_since(start);
        if (driver->parent() || !upper.destroyed)
        {
            state.SkipWithError("the shot did not tear the car apart");
            return;
        }
        double worst = 0;
        for (int i = 0; i < kFlightFrames; ++i)
        {
            auto frame_start = std::chrono::steady_clock::now();
            world->frame(kDt);
            worst = std::max(worst, ms_since(frame_start));
        }
        worst_sum += worst;

        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["tear_ms"] = tear_ms / n;
    state.counters["after_ms"] = worst_sum / n; // the worst frame of a flight, on average
}
BENCHMARK(BM_TearApartRagdoll)->Unit(benchmark::kMillisecond);
} // namespace

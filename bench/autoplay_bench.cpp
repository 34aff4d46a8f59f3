// The whole program with the bot at the controls, headless from launch: game seconds per wall
// second over a typical run with the FL bomb; and the bot fighting the heaviest scene.
#include "platform/app/runner.h"
#include "run_scene.h"
#include "temp_data.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <string>

namespace
{
constexpr double kGameSeconds = 120;

void BM_AutoplayRun(benchmark::State& state)
{
    double wall = 0;
    for (auto _ : state)
    {
        TempData data;
        platform::RunOptions o;
        o.headless = true;
        o.autoplay = true;
        o.seed = 3;
        o.seconds = kGameSeconds;
        o.data_dir = data.folder;
        o.assets = GW_SOURCE_DIR "/assets";
        o.input = data.folder + "/input.json";
        std::ofstream(o.input) << R"({"settings": {"FLPower": 1}})";
        const auto t0 = std::chrono::steady_clock::now();
        if (platform::run(o) != 0)
            state.SkipWithError("the run failed");
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_real_time"] = kGameSeconds * static_cast<double>(state.iterations()) / wall;
}
} // namespace

BENCHMARK(BM_AutoplayRun)->Unit(benchmark::kMillisecond)->Iterations(2);

// The run scene with the bot at the controls, under the full arsenal against back-view waves.
void BM_AutoplayRunFullArsenal(benchmark::State& state)
{
    platform::set_assets_folder(GW_SOURCE_DIR "/assets");
    bench::RunScene run;
    if (!run.start() || !run.arm_full_arsenal())
    {
        state.SkipWithError(run.error.c_str());
        return;
    }
    const long long frames = static_cast<long long>(kGameSeconds / bench::RunScene::dt);
    double wall = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        for (long long f = 0; f < frames; ++f)
            run.frame();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["x_real_time"] = kGameSeconds * static_cast<double>(state.iterations()) / wall;
    state.counters["objects"] = static_cast<double>(run.world.object_count());
}
BENCHMARK(BM_AutoplayRunFullArsenal)->Unit(benchmark::kMillisecond)->Iterations(1);

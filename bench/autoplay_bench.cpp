// The whole program with the bot at the controls, headless from launch: game seconds per wall
// second over a typical run with the FL bomb.
#include "platform/app/runner.h"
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

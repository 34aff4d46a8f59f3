// The real run scene, headless with the bot playing: how many heap allocations a frame makes,
// over all frames and over the frames in which nothing was spawned.
#include "alloc_counter.h"
#include "run_scene.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kWarmUpFrames = 120;       // the scene's opening: pools and lists reach their size
constexpr int kMeasuredFrames = 60 * 60; // a minute of play

void BM_RunSceneSteady(benchmark::State& state)
{
    bench::RunScene run;
    if (!run.start())
    {
        state.SkipWithError(run.error.c_str());
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i)
        run.frame();
    long long all = 0, quiet = 0, quiet_frames = 0, frames = 0;
    for (auto _ : state)
    {
        uint64_t made = run.world.objects_made();
        long long before = bench::allocation_count();
        bench::trace_allocations(true);
        run.frame();
        bench::trace_allocations(false);
        long long n = bench::allocation_count() - before;
        bench::trace_mark(run.world.objects_made() == made ? "== quiet" : "== spawn");
        all += n;
        ++frames;
        if (run.world.objects_made() == made)
        {
            quiet += n;
            ++quiet_frames;
        }
    }
    state.counters["allocs_per_frame"] = static_cast<double>(all) / static_cast<double>(frames);
    state.counters["allocs_per_quiet_frame"] =
        quiet_frames ? static_cast<double>(quiet) / static_cast<double>(quiet_frames) : 0.0;
    state.counters["quiet_frames"] = static_cast<double>(quiet_frames);
}
BENCHMARK(BM_RunSceneSteady)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredFrames);
} // namespace

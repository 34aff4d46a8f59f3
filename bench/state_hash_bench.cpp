// The state hash that recordings and replays compare, over the run scene (and its heaviest form)
// in a fight with the bot at the controls, and what recording (the hash, object hashes every 60
// frames, the file) adds to a frame of that scene.
#include "platform/app/replay.h"
#include "platform/app/runner.h"
#include "platform/core/state_hash.h"
#include "run_scene.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace
{
constexpr int kFightFrames = 60 * 60; // a minute of play: waves on the road, the guns firing
constexpr int kMeasuredFrames = 60 * 60;

// Arg 0: the run scene; 1: the heaviest scene, the full arsenal against back-view waves.
void BM_StateHash(benchmark::State& state)
{
    platform::set_assets_folder(GW_SOURCE_DIR "/assets"); // the bot's tuning
    bench::RunScene run;
    if (!run.start() || (state.range(0) == 1 && !run.arm_full_arsenal()))
    {
        state.SkipWithError(run.error.c_str());
        return;
    }
    for (int i = 0; i < kFightFrames; ++i)
        run.frame();
    std::vector<platform::ObjectHash> objects;
    platform::hash_world_state(run.world, &objects);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::hash_world_state(run.world));
    state.counters["objects"] = static_cast<double>(objects.size());
}
BENCHMARK(BM_StateHash)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Arg 0: the plain frame; 1: the frame as a recorded run has it.
void BM_RecordedFrame(benchmark::State& state)
{
    platform::set_assets_folder(GW_SOURCE_DIR "/assets");
    bench::RunScene run;
    platform::ReplayRecorder recorder;
    if (state.range(0) == 1)
    {
        std::string error;
        if (!recorder.open(run.data.folder + "/bench.rec", platform::ReplayHeader{}, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        recorder.attach(run.world);
    }
    if (!run.start())
    {
        state.SkipWithError(run.error.c_str());
        return;
    }
    for (int i = 0; i < kFightFrames; ++i)
        run.frame();
    // The frame and the recorder's part timed apart: on a shared machine two runs' frames differ
    // by more than recording adds, while the recorder's own time within one run holds steady.
    double frame_s = 0, record_s = 0;
    for (auto _ : state)
    {
        const auto t0 = std::chrono::steady_clock::now();
        run.frame();
        const auto t1 = std::chrono::steady_clock::now();
        if (recorder.is_open())
            recorder.after_frame(run.world, bench::RunScene::dt);
        const auto t2 = std::chrono::steady_clock::now();
        frame_s += std::chrono::duration<double>(t1 - t0).count();
        record_s += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["frame_us"] = 1e6 * frame_s / static_cast<double>(state.iterations());
    state.counters["record_us"] = 1e6 * record_s / static_cast<double>(state.iterations());
    std::string error;
    recorder.finish(run.world, error);
}
BENCHMARK(BM_RecordedFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kMeasuredFrames);
} // namespace

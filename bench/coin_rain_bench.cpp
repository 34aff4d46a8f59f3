// Coins arriving in the middle of a fight: the run scene headless for 10 s of game time, once with
// 60 coins a second reaching the counter (each one stored in the settings) and once without, the
// two runs taken in turns over a few rounds so that the machine's load falls on both alike. The
// runs are deterministic, so each frame's time is the median of its rounds (a frame the machine
// interrupted does not count against either side).
// Counters: p99_ratio, the 99th percentile of the frame time with coins over the one without;
// frame_thread_writes, the disk writes done on the game's thread during the coin runs; and
// coins_on_disk, the coin count the settings file holds after the last run.
#include "flow/game_manager.h"
#include "game_services.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/disk_writer.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "platform/physics/layer_mask.h"
#include "run_scene_setup.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kRunScene = 2;
constexpr int kFrames = 600; // 10 s at 60 frames per second: one coin a frame
constexpr int kRounds = 5;
constexpr double kDt = 1.0 / 60;

// The time of each frame of one run of the run scene, with or without coins, as one more round.
bool run_once(const std::string& folder, bool coins, std::vector<std::vector<double>>& rounds)
{
    platform::AssetLibrary library(GW_SOURCE_DIR "/assets");
    std::vector<std::string> errors;
    library.read_build_list(errors);
    bench::GameServices services(folder);
    auto world = std::make_unique<platform::World>(services);
    world->random().set_seed(1);
    platform::install_scene_builder(*world, library);
    if (!world->load_scene_now(kRunScene))
        return false;
    world->frame(kDt);
    platform::disk_writer().flush(); // the scene's own start-up writes are not the coins'
    std::vector<double>& frame_ms = rounds.emplace_back();
    for (int i = 0; i < kFrames; ++i)
    {
        auto start = std::chrono::steady_clock::now();
        if (coins && game::GameManager::instance)
            game::GameManager::instance->AddCoin(1);
        world->frame(kDt);
        platform::disk_writer().poll();
        frame_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    world.reset();
    platform::disk_writer().flush();
    return true;
}

double p99_of_medians(const std::vector<std::vector<double>>& rounds)
{
    std::vector<double> medians;
    for (std::size_t frame = 0; !rounds.empty() && frame < rounds[0].size(); ++frame)
    {
        std::vector<double> times;
        for (const std::vector<double>& round : rounds)
            times.push_back(round[frame]);
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        medians.push_back(times[times.size() / 2]);
    }
    std::sort(medians.begin(), medians.end());
    return medians.empty() ? 0 : medians[std::min(medians.size() - 1, medians.size() * 99 / 100)];
}

void BM_CoinRain(benchmark::State& state)
{
    RunSceneSetup setup(state, "gw-coins");
    if (!setup.ready)
        return;
    std::vector<std::vector<double>> with, without;
    std::uint64_t off_thread = 0;
    for (auto _ : state)
        for (int round = 0; round < kRounds; ++round)
        {
            if (!run_once(setup.folder, false, without))
            {
                state.SkipWithError("the run scene did not load");
                return;
            }
            const std::uint64_t before = platform::DiskWriter::writes_off_thread();
            run_once(setup.folder, true, with);
            off_thread += platform::DiskWriter::writes_off_thread() - before;
        }
    const double base = p99_of_medians(without), coins = p99_of_medians(with);
    state.counters["p99_ratio"] = base > 0 ? coins / base : 0;
    state.counters["p99_ms_with_coins"] = coins;
    state.counters["p99_ms_without"] = base;
    state.counters["frame_thread_writes"] = static_cast<double>(off_thread);
    platform::SettingsStore stored;
    stored.open(setup.folder);
    state.counters["coins_on_disk"] = stored.get_int("coinCount");
}
BENCHMARK(BM_CoinRain)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

// Persistence costs: reading and writing the save record, the largest file the reader takes
// (the bound a damaged save can cost), parsing the settings file and one settings change as the
// game thread pays for it (the disk writer's thread writes it).
#include "flow/data_holder.h"
#include "platform/core/log.h"
#include "platform/data/disk_writer.h"
#include "platform/data/settings_store.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
const game::DataHolder typical({1, 1, 0, 1, 0, 0, 0, 0}, {1, 0, 1, 0}, {0, 0, 1, 0},
                               {0, 0, 0, 1, 0, 0, 0, 0}, 4, 3, 7);

void BM_SaveRecordRead(benchmark::State& state)
{
    const std::string bytes = typical.to_nrbf();
    for (auto _ : state)
    {
        game::DataHolder record;
        std::string error;
        benchmark::DoNotOptimize(game::DataHolder::from_nrbf(bytes, record, error));
    }
}
BENCHMARK(BM_SaveRecordRead);

void BM_SaveRecordWrite(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(typical.to_nrbf());
}
BENCHMARK(BM_SaveRecordWrite);

// A 1 MiB record (the largest file the save system reads), valid or cut short at the end.
void BM_SaveRecordReadLargest(benchmark::State& state)
{
    game::DataHolder big;
    big.weaponUnlockData.assign((1 << 20) / 4 - 200, 1);
    std::string bytes = big.to_nrbf();
    if (state.range(0))
        bytes.pop_back();
    for (auto _ : state)
    {
        game::DataHolder record;
        std::string error;
        benchmark::DoNotOptimize(game::DataHolder::from_nrbf(bytes, record, error));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_SaveRecordReadLargest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

platform::SettingValues game_settings()
{
    return {{"coinCount", 1200},
            {"volume", 1},
            {"vibration", 1},
            {"loopCount", 14},
            {"sceneNumber", 2},
            {"sliderPercentCounter", 3},
            {"BestTime", 61.5f},
            {"WeaponIndex", 2},
            {"FLPower", 1},
            {"PlayerRank", 19940},
            {"lastRewardedRank", 19950},
            {"PlayerRankReward", 2},
            {"AiName", std::string("Rex")},
            {"AiFaceNumber", 4},
            {"OpponentRank", 19931}};
}

void BM_SettingsParse(benchmark::State& state)
{
    const std::string text = platform::format_settings(game_settings());
    for (auto _ : state)
    {
        platform::SettingValues values;
        std::string error;
        benchmark::DoNotOptimize(platform::parse_settings(text, values, error));
    }
}
BENCHMARK(BM_SettingsParse);

void BM_SettingsSetInt(benchmark::State& state)
{
    platform::set_log_quiet(true);
    std::string folder = (std::filesystem::temp_directory_path() / "gw-bench-XXXXXX").string();
    ::mkdtemp(folder.data());
    platform::SettingsStore store;
    store.open(folder);
    for (const auto& [key, value] : game_settings())
        if (const auto* i = std::get_if<std::int32_t>(&value))
            store.set_int(key, *i);
    int coins = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.set_int("coinCount", ++coins));
    platform::disk_writer().flush();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SettingsSetInt)->Unit(benchmark::kMicrosecond);
} // namespace

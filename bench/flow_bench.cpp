// Scene changes of the game flow: opening the main menu (the launch's visible part after the
// loader) and the run scene as the heist ends, each built from the real assets and run to its
// first frame, headless. The settings store and the save file live in a temporary folder.
#include "game_services.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "temp_data.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Loads build index `scene` into a fresh world and runs its first frame.
void open_scene(benchmark::State& state, int scene)
{
    TempData data;
    for (auto _ : state)
    {
        // Templates belong to their world, so each world gets its own library, as a launch does.
        platform::AssetLibrary library(GW_SOURCE_DIR "/assets");
        std::vector<std::string> errors;
        if (!library.read_build_list(errors))
        {
            state.SkipWithError(errors.empty() ? "build list" : errors.front().c_str());
            return;
        }
        bench::GameServices services(data.folder);
        platform::World world{services};
        platform::install_scene_builder(world, library);
        if (!world.load_scene_now(scene))
        {
            state.SkipWithError("the scene did not load");
            return;
        }
        world.frame(1.0 / 60);
        benchmark::DoNotOptimize(world.object_count());
    }
}

void BM_OpenMainMenu(benchmark::State& state)
{
    open_scene(state, 1);
}
BENCHMARK(BM_OpenMainMenu)->Unit(benchmark::kMillisecond);

void BM_OpenRunScene(benchmark::State& state)
{
    open_scene(state, 2);
}
BENCHMARK(BM_OpenRunScene)->Unit(benchmark::kMillisecond);
} // namespace

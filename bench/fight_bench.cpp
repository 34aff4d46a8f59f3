// The first fight's cost: the run scene headless, the machine gun at its fastest interval held on
// the target car for 10 s of game time (the car is torn apart on the way); time per frame of the
// game's code and physics. The settings store lives in a temporary folder.
#include "damage/particle_manager.h"
#include "game_services.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "platform/physics/layer_mask.h"
#include "player/player_weapon_controller.h"
#include "progression/weapon_upgrades_data.h"
#include "run_scene_setup.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kRunScene = 2;
constexpr int kFrames = 600; // 10 s at 60 frames per second
constexpr int kMachineGun = 1;

void BM_MachineGunIntoCar(benchmark::State& state)
{
    RunSceneSetup setup(state, "gw-fight");
    if (!setup.ready)
        return;
    double frame_seconds = 0;
    int64_t frames = 0, hits = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        platform::AssetLibrary library(GW_SOURCE_DIR "/assets");
        std::vector<std::string> errors;
        library.read_build_list(errors);
        bench::GameServices services(setup.folder);
        auto world = std::make_unique<platform::World>(services);
        platform::install_scene_builder(*world, library);
        if (!world->load_scene_now(kRunScene))
        {
            state.SkipWithError("the run scene did not load");
            return;
        }
        world->frame(1.0 / 60);
        game::WeaponUpgradesData& levels = *game::WeaponUpgradesData::instance;
        auto& interval = levels.WeaponTimeToShootLevelDatas[kMachineGun];
        interval.level = static_cast<int>(interval.ValueByLevel.size()) - 1;
        game::PlayerWeaponController::instance->ActiveGun(kMachineGun);
        world->input().press_pointer({900, 200});
        // Hits counted as the damage numbers that appear, looked for between timed frames.
        const platform::Object* numbers =
            game::ParticleManager::instance->damageTextParticle
                ? game::ParticleManager::instance->damageTextParticle->parent()
                : nullptr;
        std::vector<platform::Ref<platform::Object>> shown;
        state.ResumeTiming();
        for (int i = 0; i < kFrames; ++i)
        {
            auto start = std::chrono::steady_clock::now();
            world->frame(1.0 / 60);
            frame_seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            std::erase_if(shown, [](const platform::Ref<platform::Object>& r) { return !r; });
            if (numbers)
                for (platform::Object* label : numbers->children())
                    if (label->name == "DamageText(Clone)" &&
                        std::find(shown.begin(), shown.end(), label) == shown.end())
                    {
                        shown.emplace_back(label);
                        ++hits;
                    }
            state.ResumeTiming();
        }
        frames += kFrames;
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["ms_per_frame"] = frames ? 1000.0 * frame_seconds / double(frames) : 0;
    state.counters["hits_per_run"] =
        state.iterations() ? double(hits) / double(state.iterations()) : 0;
}
BENCHMARK(BM_MachineGunIntoCar)->Unit(benchmark::kMillisecond);
} // namespace

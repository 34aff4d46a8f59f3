// A benchmark's fight on a scene of its own text, built from the game's assets, the wave that
// loads it most (six units from behind) and the player's whole arsenal against it.
#pragma once

#include "enemies/enemy_crowd_handler.h"
#include "enemies/enemy_module_handler.h"
#include "game_services.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "player/player_weapon_controller.h"
#include "progression/weapon_upgrades_data.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace bench
{
// The scene and the library its templates came from; the world goes first.
struct FightScene
{
    platform::AssetLibrary library{GW_SOURCE_DIR "/assets"};
    bench::GameServices services;
    std::unique_ptr<platform::World> world;
    bool loaded = false;

    // Builds the scene over the data folder given and runs its first frame; on a fault the
    // benchmark is skipped.
    FightScene(benchmark::State& state, const char* text, const std::string& data_folder)
        : services(data_folder), world(std::make_unique<platform::World>(services))
    {
        std::vector<std::string> errors;
        loaded = library.build_scene_text(*world, text, "bench.json", errors);
        if (loaded)
            world->frame(1.0 / 60);
        else
            state.SkipWithError(errors.empty() ? "the scene did not load" : errors[0].c_str());
    }
    ~FightScene() { world.reset(); }
    FightScene(const FightScene&) = delete;
    FightScene& operator=(const FightScene&) = delete;
};

// The run's opening wave makes way for `waves` waves of six from behind, the first of them now.
inline void back_view_waves_of_six(platform::World& world, game::EnemyCrowdHandler& spawner,
                                   int waves)
{
    using VT = game::EnemyCrowdHandler::VehicleTypes;
    for (const auto& unit : spawner.enemyModuleHandlers)
        if (unit)
            world.destroy(unit->object());
    world.frame(1.0 / 60);
    game::EnemyCrowdHandler::WaveData six;
    six.enemyTypes = {VT::PoliceCarEasy, VT::ATVBikeEasy, VT::FloraEasy,
                      VT::JeepEasy,      VT::BikeEasy,    VT::BikeMedium};
    six.viewType = game::EnemyCrowdHandler::ViewType::BackView;
    spawner.waveDatas = std::vector(static_cast<size_t>(waves), six);
    spawner.waveNumber = 0;
    spawner.GenerateWave();
}

// The heaviest scene: back-view waves of six from now on under bombs, sticky bombs and the shield
// at level 4, four drones, and the machine gun in hand at its shortest interval. False when the
// scene has no spawner, upgrades or player's car.
inline bool full_arsenal(platform::World& world)
{
    constexpr int kBombs = 4, kStickyBombs = 5, kShield = 6, kDrones = 7, kMachineGun = 1;
    game::EnemyCrowdHandler* spawner = game::EnemyCrowdHandler::instance.get();
    game::WeaponUpgradesData* upgrades = game::WeaponUpgradesData::instance.get();
    game::PlayerWeaponController* car = game::PlayerWeaponController::instance.get();
    if (!spawner || !upgrades || !car)
        return false;
    back_view_waves_of_six(world, *spawner, 1000);
    for (int level = 0; level < 4; ++level)
        for (int power : {kBombs, kStickyBombs, kShield, kDrones})
            upgrades->UpgradePower(power);
    game::WeaponUpgradesData::LvlData& interval =
        upgrades->WeaponTimeToShootLevelDatas[static_cast<size_t>(kMachineGun)];
    interval.level = static_cast<int>(interval.ValueByLevel.size()) - 1;
    car->ActiveGun(kMachineGun);
    return true;
}
} // namespace bench

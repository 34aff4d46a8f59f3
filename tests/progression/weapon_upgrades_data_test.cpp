// Upgrade levels: the look-ups, the upgrade table of every power and the card texts, on the
// game's own upgrade data.
#include "flow/ui_manager.h"
#include "game_world.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "player/auto_shoot_weapon_controller.h"
#include "player/player_drone_handler.h"
#include "player/player_weapon_controller.h"
#include "progression/weapon_upgrades_data.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace game;
using Lvl = WeaponUpgradesData::LvlUpgrade;

namespace
{
// The run's upgrade data, with a player car of four guns and the interface that unlocks them.
struct Upgrades : GameWorld
{
    WeaponUpgradesData* data = nullptr;

    // Builds the scene from text, in which a reference such as "#g0" names an object by its "id"
    // even when that object comes later in the text. The four drone slots all point at the one
    // Slot object, because the tests count drones and do not look at where they sit. Drones has to
    // stay the first child of PlayerCar, as gun_shown counts on it.
    Upgrades() : GameWorld("up")
    {
        std::vector<std::string> errors;
        bool ok = assets.build_scene_text(world, R"({"objects": [
            {"prefab": "weapon_upgrades"},
            {"name": "UI", "components": [{"type": "UIManager", "sceneName": "City"}]},
            {"name": "PlayerCar", "components": [
                {"type": "PlayerWeaponController", "GunResfs": ["#g0", "#g1", "#g2", "#g3"]},
                {"type": "AutoShootWeaponController"}, {"type": "PlayerCarController",
                    "playerCarFrameTransform": "#frame", "carAttackPattern": [0, 0, 0, 0, 0, 0]}],
             "children": [{"name": "Drones", "components": [{"type": "PlayerDroneHandler",
                    "droneObj": "#drone", "droneStrartPos": ["#s", "#s", "#s", "#s"],
                    "dronTargetPos": ["#s", "#s", "#s", "#s"]}],
                 "children": [{"name": "Slot", "id": "s"}, {"name": "Drone", "id": "drone",
                    "active": false, "components": [{"type": "DroneShootHandler"}]}]},
                {"name": "G0", "id": "g0"}, {"name": "G1", "id": "g1"},
                {"name": "G2", "id": "g2"}, {"name": "G3", "id": "g3"},
                {"name": "Frame", "id": "frame"}]}]})",
                                          "upgrades.json", errors);
        // A constructor cannot use ASSERT, which returns from the function, so a failed load is
        // recorded here and the first load error is printed if there is one.
        EXPECT_TRUE(ok) << (errors.empty() ? "" : errors[0]);
        data = WeaponUpgradesData::instance.get();
        world.frame(1.0 / 60);
    }
    int level(const std::vector<WeaponUpgradesData::LvlData>& list, int i) const
    {
        return list[static_cast<size_t>(i)].level;
    }
    // Child 0 of PlayerCar is Drones, so gun i is child i + 1: gun 1 is the third child, G1.
    bool gun_shown(int i) const { return world.find("PlayerCar")->child(i + 1)->active_self(); }
};
} // namespace

TEST(WeaponUpgradesData, MachineGunLadder)
{
    Upgrades u;
    WeaponUpgradesData& d = *u.data;
    // Gun 0 is put in hand first, so that the closing checks can see the switch to gun 1.
    u.world.find("PlayerCar")->get_component<PlayerWeaponController>()->ActiveGun(0);
    // Row L is the pair of list levels once the upgrade from power level L is done. From 0 nothing
    // moves, as that step is the unlock; from 1 both lists rise, from 2 the interval, from 3 the
    // damage, from 4 both. From 5 the interval still goes from 3 to 4, although the power itself
    // has no level left.
    struct Step
    {
        int damage, interval;
    };
    // Levels of damage[1] and interval[1] after the upgrade from level L.
    constexpr Step after[] = {{0, 0}, {1, 1}, {1, 2}, {2, 2}, {3, 3}, {3, 4}};
    for (int from = 0; from < 6; ++from)
    {
        SCOPED_TRACE(from);
        // Read before the upgrade, so each pass also proves that the previous one raised the power
        // by exactly one level.
        EXPECT_EQ(d.GetPowerLevel(1), static_cast<Lvl>(from));
        d.UpgradePower(1);
        EXPECT_EQ(u.level(d.WeaponDamageLevelData, 1), after[from].damage);
        EXPECT_EQ(u.level(d.WeaponTimeToShootLevelDatas, 1), after[from].interval);
        EXPECT_EQ(u.level(d.WeaponDamageLevelData, 0), 0) << "other guns keep their levels";
    }
    EXPECT_TRUE(u.gun_shown(1)) << "level 0 unlocks and shows gun 1";
    EXPECT_FALSE(u.gun_shown(0));
    EXPECT_EQ(d.GetPowerLevel(1), Lvl::Lvl5) << "stays at level 5";
}

TEST(WeaponUpgradesData, ThreeValueListStopsWhileThePowerGoesOn)
{
    Upgrades u;
    WeaponUpgradesData& d = *u.data;
    // Three values give the list a last index of 2, while the power has five levels to climb.
    // Power 0 has no unlock step: the first upgrade already moves the damage from 10 to 20, the
    // second to 30, and the other four leave it there.
    d.WeaponDamageLevelData[0].ValueByLevel = {10, 20, 30};
    constexpr float damage_after[] = {20, 30, 30, 30, 30, 30};
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        // Asked before upgrade i, when the power stands at level i: there is room at 0 to 4 and
        // none at 5.
        EXPECT_EQ(d.CheckWeaponUnlocks(0), i < 5);
        d.UpgradePower(0);
        EXPECT_FLOAT_EQ(d.GetWeaponDamageLevelValue(0), damage_after[i]);
        EXPECT_EQ(d.GetPowerLevel(0), static_cast<Lvl>(std::min(i + 1, 5)));
    }
    EXPECT_FALSE(d.CheckWeaponUnlocks(0));
    // Level 2 is the last index of a three-value list, so UpgradeVar has to hand the record back
    // unchanged.
    WeaponUpgradesData::LvlData last{"x", 2, {1, 2, 3}};
    EXPECT_EQ(d.UpgradeVar(last).level, 2);
}

TEST(WeaponUpgradesData, SpeedFollowsTheIntervalLevel)
{
    Upgrades u;
    WeaponUpgradesData& d = *u.data;
    float speed = d.GetWeaponSpeedLevelValue(1);
    // UpgradeVar returns the raised record, and the test stores it back into the list for it to
    // count.
    d.WeaponDamageLevelData[1] = d.UpgradeVar(d.WeaponDamageLevelData[1]);
    EXPECT_FLOAT_EQ(d.GetWeaponSpeedLevelValue(1), speed) << "damage does not change it";
    d.WeaponTimeToShootLevelDatas[1] = d.UpgradeVar(d.WeaponTimeToShootLevelDatas[1]);
    EXPECT_FLOAT_EQ(d.GetWeaponSpeedLevelValue(1), d.WeaponSpeedLevelDatas[1].ValueByLevel[1]);
    EXPECT_EQ(d.WeaponSpeedLevelDatas[1].level, 0) << "the speed record's own level never moves";
}

TEST(WeaponUpgradesData, EveryPowersActionsByLevel)
{
    Upgrades u;
    WeaponUpgradesData& d = *u.data;
    auto* car = u.world.find("PlayerCar");
    auto& autos = *car->get_component<AutoShootWeaponController>();
    auto& drones = *car->get_component_in_children<PlayerDroneHandler>();
    // Taken before any upgrade, so the later check compares with the shipped level and not with a
    // fixed number.
    int drone_count_level = d.GetDroneContByLevel();
    // Five upgrades take each power through its steps from levels 0 to 4. For the shield, step 0
    // unlocks, steps 1 and 2 shorten the spawn time and steps 1, 3 and 4 lengthen the shield,
    // which gives the levels 2 and 3 expected below.
    for (int i = 0; i < 5; ++i)
    {
        d.UpgradePower(6);
        d.UpgradePower(7);
        d.UpgradePower(9);
    }
    EXPECT_TRUE(autos.shieldCoroutine) << "the shield routine";
    EXPECT_FALSE(autos.simpleBombCoroutine);
    EXPECT_EQ(drones.droneCount, 4) << "one drone a level, as far as the four slots go";
    EXPECT_EQ(d.powerupTimers[1].level, 2);
    EXPECT_EQ(d.shieldActiveTimers.level, 3);
    EXPECT_EQ(d.droneFireRate.level, 3);
    EXPECT_EQ(d.FLBombTimer.level, 4);
    EXPECT_EQ(d.powerupDamages[3].level, 3);
    EXPECT_EQ(d.GetDroneContByLevel(), drone_count_level) << "never raised";
    // Powers 4 and 5 are raised one after the other, with a check between them, to show that each
    // starts its own bomb routine and not the other's.
    d.UpgradePower(4);
    EXPECT_TRUE(autos.simpleBombCoroutine);
    EXPECT_FALSE(autos.stickyBombCoroutine);
    d.UpgradePower(5);
    EXPECT_TRUE(autos.stickyBombCoroutine);
    // 10 and -1 lie just outside the power numbers 0 to 9; both calls have to come back without
    // harm.
    d.UpgradePower(10);
    d.UpgradePower(-1);
    EXPECT_EQ(d.GetDescription(10), "");
}

TEST(WeaponUpgradesData, CardTexts)
{
    Upgrades u;
    WeaponUpgradesData& d = *u.data;
    // The index is the power level and the match is byte for byte, no-break spaces (C2 A0 in
    // UTF-8) included. The second text is split before "and" because a hex escape takes in all the
    // hex digits that follow: joined up, the "a" would become part of \xA0.
    const char* const shield[] = {"Unlock! Protection Shield",
                                  "Increase Shield time\xC2\xA0to\xC2\xA0+1sce\xC2\xA0"
                                  "and Spawns +1sec Faster",
                                  "Spawns 1sec Faster",
                                  "Increase Shield time\xC2\xA0to\xC2\xA0+1sce",
                                  "Increase Shield time\xC2\xA0to\xC2\xA0+1sce",
                                  "Spawns 1sec Faster"};
    const char* const machine_gun[] = {"Unlock! Rapid Fire Machine Gun",
                                       "Increase +20% damage and +20% Firerate",
                                       "Increase +20% Firerate",
                                       "Increase +20% damage",
                                       "Increase +20% damage and +20% Firerate",
                                       "Increase +20%  Firerate"};
    for (int level = 0; level < 6; ++level)
    {
        SCOPED_TRACE(level);
        // The levels are set by hand, so the texts are tested without running the upgrades'
        // actions.
        d.powerLevels[6].lvlUpgrade = static_cast<Lvl>(level);
        d.powerLevels[1].lvlUpgrade = static_cast<Lvl>(level);
        EXPECT_EQ(d.GetDescription(6), shield[level]);
        EXPECT_EQ(d.GetDescription(1), machine_gun[level]);
    }
    // Texts at level 0. Powers 1 and 6 are absent because the loop above has left them at level 5.
    constexpr std::pair<int, const char*> firsts[] = {
        {0, "Increase +20% damage"},
        {2, "Unlock! Flame Thrower That Burns Enemies"},
        {3, "Unlock! Ice Beam That Freeze Enemies"},
        {4, "Unlock! Auto Spawn Bombs"},
        {5, "Unlock! Auto Spawn Sticky Bombs"},
        {7, "Unlock! Auto Shoot Drones"},
        {8, "Unlock! Bash Power That Smashes Enemies"},
        {9, "Decrease FLBomb Timer"}};
    for (auto [power, text] : firsts)
        EXPECT_EQ(d.GetDescription(power), text);
    d.powerLevels[9].lvlUpgrade = Lvl::Lvl1;
    EXPECT_EQ(d.GetDescription(9), "Increase +50% damage and Decrease FLBomb Timer");
}

TEST(WeaponUpgradesData, ShortListsAreReportedNotCrashed)
{
    Upgrades u;
    WeaponUpgradesData& d = *u.data;
    // Faults may already have been logged while loading, so the test looks for growth over this
    // count.
    size_t faults = u.world.faults().size();
    EXPECT_FLOAT_EQ(d.GetWeaponDamageLevelValue(7), 0);
    EXPECT_FLOAT_EQ(d.GetPowerUpTimerValue(-1), 0);
    d.FLBombTimer.level = 9;
    EXPECT_FLOAT_EQ(d.GetFLBombTimer(), 0);
    // This has to be an ASSERT: back() on an empty list is undefined. The timer was read last, so
    // the newest fault is the one that must name its field.
    ASSERT_GT(u.world.faults().size(), faults);
    EXPECT_NE(u.world.faults().back().text.find("FLBombTimer"), std::string::npos);
}

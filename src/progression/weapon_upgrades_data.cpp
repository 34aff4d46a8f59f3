/*
 * Holds the upgrade state of a run and turns one chosen card into changed weapon values.
 * UpgradePower uses a power's present level to decide what to unlock and which LvlData entries to
 * raise, then raises the power itself. The getters later read each value through the level stored
 * in an entry. A power's level and an entry's level are separate counters, since many steps raise
 * only some entries. Bad indexes in the value look-ups are reported and read as 0, and unlocks go
 * out through the UIManager and PlayerWeaponController instances.
 */
#include "progression/weapon_upgrades_data.h"

#include "flow/ui_manager.h"
#include "platform/core/world.h"
#include "player/auto_shoot_weapon_controller.h"
#include "player/player_drone_handler.h"
#include "player/player_weapon_controller.h"

#include <algorithm>

namespace game
{
using Data = WeaponUpgradesData;

namespace
{
// kDescriptions has a row and UpgradePower a case for each index 0 to 9, so a new power needs this
// count, a row and a case changed together.
constexpr int kPowerCount = 10;
constexpr int kLevelCount = 6; // the values of LvlUpgrade
// Weapon numbers 0 to 3 are also the power indexes of the guns, which lets UpgradePower pass
// propertyIndex on as a weapon number.
constexpr int kGunCount = 4;
constexpr int kPowerupCount = 4;

// A gun's projectile speed is read at its interval's level, so every level the interval can
// reach needs a speed.
void speed_for_every_interval(const WeaponUpgradesData& d, platform::RuleFaults& faults)
{
    // Compares only the guns present in both lists; the min_count rules below cover a list that is
    // too short.
    const size_t n = std::min(d.WeaponSpeedLevelDatas.size(), d.WeaponTimeToShootLevelDatas.size());
    for (size_t i = 0; i < n; ++i)
    {
        const size_t speeds = d.WeaponSpeedLevelDatas[i].ValueByLevel.size();
        const size_t intervals = d.WeaponTimeToShootLevelDatas[i].ValueByLevel.size();
        // With 4 intervals the interval's level can climb to 3, so a gun with 3 speeds would have
        // nothing at index 3. Spare speeds are accepted.
        if (speeds < intervals)
            faults.add("WeaponSpeedLevelDatas[" + std::to_string(i) + "].ValueByLevel",
                       "has " + std::to_string(speeds) + " values for the " +
                           std::to_string(intervals) + " levels of WeaponTimeToShootLevelDatas[" +
                           std::to_string(i) + "]");
    }
}
} // namespace

GW_RECORD(WeaponUpgradesData::LvlData)
{
    GW_FIELD(name);
    GW_FIELD(level).index_of("ValueByLevel");
    GW_FIELD(ValueByLevel).required();
}

GW_RECORD(WeaponUpgradesData::PowerLevel)
{
    GW_FIELD(name);
    GW_FIELD(lvlUpgrade);
}

GW_COMPONENT(WeaponUpgradesData)
{
    // The minimum sizes cover the fixed indexes used in UpgradePower: the highest entry of
    // powerupDamages is kFLBombDamage, 3, so four entries are needed.
    GW_FIELD(powerLevels).min_count(kPowerCount);
    GW_FIELD(WeaponDamageLevelData).min_count(kGunCount);
    GW_FIELD(WeaponTimeToShootLevelDatas).min_count(kGunCount);
    GW_FIELD(WeaponSpeedLevelDatas).min_count(kGunCount);
    GW_FIELD(powerupTimers).min_count(kPowerupCount);
    GW_FIELD(shieldActiveTimers);
    GW_FIELD(droneCountLevels);
    GW_FIELD(powerupDamages).min_count(kPowerupCount);
    GW_FIELD(droneFireRate);
    GW_FIELD(FLBombTimer);
    GW_FIELD(FLBombDamages);
    GW_OP(GetWeaponDamageLevelValue);
    GW_OP(GetWeaponShootTimerLevelValue);
    GW_OP(GetWeaponSpeedLevelValue);
    GW_OP(GetPowerUpTimerValue);
    GW_OP(GetPowerUpDamageByLevel);
    GW_OP(GetShieldActiveTimer);
    GW_OP(GetDroneShootTimer);
    GW_OP(GetFLBombTimer);
    GW_OP(GetDroneContByLevel);
    GW_OP(GetPowerLevel);
    GW_OP(CheckWeaponUnlocks);
    GW_OP(GetDescription);
    GW_OP(UpgradePower);
    GW_OP(UpgradeVar);
    reg.rule(&speed_for_every_interval);
}

namespace
{

// Card texts by power index and the power's present level (the upgrade the next card performs).
// The shield texts carry no-break spaces, and the machine gun's last text two spaces, as written.
const char* const kDescriptions[kPowerCount][kLevelCount] = {
    {"Increase +20% damage", "Increase +20% damage", "Increase +20% damage", "Increase +20% damage",
     "Increase +20% damage", "Increase +20% damage"},
    {"Unlock! Rapid Fire Machine Gun", "Increase +20% damage and +20% Firerate",
     "Increase +20% Firerate", "Increase +20% damage", "Increase +20% damage and +20% Firerate",
     "Increase +20%  Firerate"},
    {"Unlock! Flame Thrower That Burns Enemies", "Increase +20% damage", "Increase +20% damage",
     "Increase +20% damage", "Increase +20% damage", "Increase +20% damage"},
    {"Unlock! Ice Beam That Freeze Enemies", "Increase +20% damage", "Increase +20% damage",
     "Increase +20% damage", "Increase +20% damage", "Increase +20% damage"},
    {"Unlock! Auto Spawn Bombs", "Increase +20% damage and Spawns 1sec Faster",
     "Spawns 1sec Faster", "Increase +20% damage", "Increase +20% damage and Spawns 1sec Faster",
     "Spawns 1sec Faster"},
    {"Unlock! Auto Spawn Sticky Bombs", "Increase +20% damage and Spawns 1sec Faster",
     "Spawns 1sec Faster", "Increase +20% damage", "Increase +20% damage and Spawns 1sec Faster",
     "Spawns 1sec Faster"},
    {"Unlock! Protection Shield",
     "Increase Shield time\u00A0to\u00A0+1sce\u00A0and Spawns +1sec Faster", "Spawns 1sec Faster",
     "Increase Shield time\u00A0to\u00A0+1sce", "Increase Shield time\u00A0to\u00A0+1sce",
     "Spawns 1sec Faster"},
    {"Unlock! Auto Shoot Drones", "Add +1 Drone and Increase +25% Fire Rate",
     "Add +1 Drone and Increase +25% Fire Rate", "Add +1 Drone",
     "Add +1 Drone and Increase +25% Fire Rate", "Increase +25% Fire Rate"},
    {"Unlock! Bash Power That Smashes Enemies", "Increase +50% damage", "Increase +50% damage",
     "Increase +50% damage", "Increase +50% damage", "Increase +50% damage"},
    {"Decrease FLBomb Timer", "Increase +50% damage and Decrease FLBomb Timer",
     "Increase +50% damage", "Increase +50% damage and Decrease FLBomb Timer",
     "Decrease FLBomb Timer", "Increase +50% damage"},
};

// The automatic-weapon routines by their index in AutoShootWeaponController.
constexpr int kAutoBombs = 0;
constexpr int kAutoShield = 1;
constexpr int kAutoStickyBombs = 2;
// Entries of powerupTimers and powerupDamages.
constexpr int kBombTimer = 0, kShieldTimer = 1, kStickyTimer = 2;
// The shield has a timer but no damage, so sticky bombs are entry 2 among the timers and entry 1
// among the damages. The two sets of indexes can't be swapped.
constexpr int kBombDamage = 0, kStickyDamage = 1, kBashDamage = 2, kFLBombDamage = 3;
} // namespace

void WeaponUpgradesData::awake()
{
    instance = this;
}

// [SECTION] Look-ups
float WeaponUpgradesData::value_at(const LvlData& data, int level, const char* field)
{
    // An empty list fails here even at level 0. The caller then gets 0 after the report, which as
    // an interval or timer is a real number and not an error mark.
    if (level < 0 || static_cast<size_t>(level) >= data.ValueByLevel.size())
    {
        platform::report_fault(*this, field,
                               "level " + std::to_string(level) + " has no value (" +
                                   std::to_string(data.ValueByLevel.size()) + " values)");
        return 0;
    }
    return data.ValueByLevel[static_cast<size_t>(level)];
}

// The pointer leads into the list itself, so raise can change the entry through it; it is valid
// only until the list is resized. Null means the bad index has already been reported.
Data::LvlData* WeaponUpgradesData::entry(std::vector<LvlData>& list, int index, const char* field)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
    {
        platform::report_fault(*this, field,
                               "no entry " + std::to_string(index) + " (" +
                                   std::to_string(list.size()) + " entries)");
        return nullptr;
    }
    return &list[static_cast<size_t>(index)];
}

// The index picks the entry and the entry's own level picks the value: an entry at level 2 with
// values 10, 12 and 15 gives 15. A failure of either step is reported under the same field name.
float WeaponUpgradesData::value_of(std::vector<LvlData>& list, int index, const char* field)
{
    const LvlData* e = entry(list, index, field);
    return e ? value_at(*e, e->level, field) : 0;
}

float WeaponUpgradesData::GetWeaponDamageLevelValue(int weaponNumber)
{
    return value_of(WeaponDamageLevelData, weaponNumber, "WeaponDamageLevelData");
}

float WeaponUpgradesData::GetWeaponShootTimerLevelValue(int weaponNumber)
{
    return value_of(WeaponTimeToShootLevelDatas, weaponNumber, "WeaponTimeToShootLevelDatas");
}

float WeaponUpgradesData::GetWeaponSpeedLevelValue(int weaponNumber)
{
    const LvlData* interval =
        entry(WeaponTimeToShootLevelDatas, weaponNumber, "WeaponTimeToShootLevelDatas");
    // The level stored in the speed entry plays no part. With the interval at level 2, the result
    // is the speed at index 2.
    const LvlData* speed = entry(WeaponSpeedLevelDatas, weaponNumber, "WeaponSpeedLevelDatas");
    return interval && speed ? value_at(*speed, interval->level, "WeaponSpeedLevelDatas") : 0;
}

float WeaponUpgradesData::GetPowerUpTimerValue(int powerIndex)
{
    return value_of(powerupTimers, powerIndex, "powerupTimers");
}

float WeaponUpgradesData::GetPowerUpDamageByLevel(int powerIndex)
{
    return value_of(powerupDamages, powerIndex, "powerupDamages");
}

float WeaponUpgradesData::GetShieldActiveTimer()
{
    return value_at(shieldActiveTimers, shieldActiveTimers.level, "shieldActiveTimers");
}

float WeaponUpgradesData::GetDroneShootTimer()
{
    return value_at(droneFireRate, droneFireRate.level, "droneFireRate");
}

float WeaponUpgradesData::GetFLBombTimer()
{
    return value_at(FLBombTimer, FLBombTimer.level, "FLBombTimer");
}

Data::LvlUpgrade WeaponUpgradesData::GetPowerLevel(int propertyIndex)
{
    if (propertyIndex < 0 || static_cast<size_t>(propertyIndex) >= powerLevels.size())
    {
        platform::report_fault(*this, "powerLevels", "no power " + std::to_string(propertyIndex));
        return LvlUpgrade::Lvl0;
    }
    return powerLevels[static_cast<size_t>(propertyIndex)].lvlUpgrade;
}

// True while the power can still be raised: Lvl4 gives 4 < 5, Lvl5 gives 5 < 5 and so false. It
// does not tell whether the power is owned.
bool WeaponUpgradesData::CheckWeaponUnlocks(int propertyIndex)
{
    return static_cast<int>(GetPowerLevel(propertyIndex)) < kLevelCount - 1;
}

std::string WeaponUpgradesData::GetDescription(int propertyIndex) const
{
    return std::string(description_of(propertyIndex));
}

std::string_view WeaponUpgradesData::description_of(int propertyIndex) const
{
    // kPowerCount bounds the text table and the list size bounds powerLevels, so both tests are
    // needed. The view returned points at string literals and stays valid after the power's level
    // changes.
    if (propertyIndex < 0 || propertyIndex >= kPowerCount ||
        static_cast<size_t>(propertyIndex) >= powerLevels.size())
        return "";
    int level = static_cast<int>(powerLevels[static_cast<size_t>(propertyIndex)].lvlUpgrade);
    if (level < 0 || level >= kLevelCount)
        return "";
    return kDescriptions[propertyIndex][level];
}

// [SECTION] Upgrades
Data::LvlData WeaponUpgradesData::UpgradeVar(LvlData lvlData) const
{
    // Works on the by-value parameter, so the component stays as it was and the caller must store
    // the result.
    raise(lvlData);
    return lvlData;
}

void WeaponUpgradesData::raise(LvlData& data)
{
    // Stops at the last value: with 4 values, level 2 becomes 3 and then stays 3. An empty list
    // leaves level 0 alone.
    if (static_cast<size_t>(data.level + 1) < data.ValueByLevel.size())
        ++data.level;
}

void WeaponUpgradesData::raise(std::vector<LvlData>& list, int index, const char* field)
{
    if (LvlData* e = entry(list, index, field))
        raise(*e);
}

void WeaponUpgradesData::unlock_gun(int weaponNumber)
{
    if (!UIManager::instance)
    {
        platform::report_fault(*this, "powerLevels", "a gun unlock found no UIManager");
        return;
    }
    UIManager::instance->EnableGunButton(weaponNumber);
    UIManager::instance->ActivateGun(weaponNumber);
}

// Takes the routine's index, not the power's: sticky bombs are power 5 but routine 2.
void WeaponUpgradesData::start_auto_weapon(int index)
{
    PlayerWeaponController* car = PlayerWeaponController::instance.get();
    if (car && car->autoWeaponController)
        car->autoWeaponController->ActivateAutoShootWeapon(index);
    else
        platform::report_fault(*this, "powerLevels",
                               "an automatic weapon found no AutoShootWeaponController");
}

void WeaponUpgradesData::add_drone()
{
    PlayerWeaponController* car = PlayerWeaponController::instance.get();
    if (car && car->playerDroneHandler)
        car->playerDroneHandler->GenerateDrones(1);
    else
        platform::report_fault(*this, "powerLevels", "a drone found no PlayerDroneHandler");
}

void WeaponUpgradesData::UpgradePower(int propertyIndex)
{
    // An unknown power is ignored without a report, unlike in GetPowerLevel.
    if (propertyIndex < 0 || propertyIndex >= kPowerCount ||
        static_cast<size_t>(propertyIndex) >= powerLevels.size())
        return;
    PowerLevel& power = powerLevels[static_cast<size_t>(propertyIndex)];
    // Each case below tests the level held before this upgrade, the same level that chose the
    // card's text. The tests and the rows of kDescriptions have to be changed together.
    int level = static_cast<int>(power.lvlUpgrade);
    auto& damage = WeaponDamageLevelData;
    auto& interval = WeaponTimeToShootLevelDatas;
    const char* dmg = "WeaponDamageLevelData";
    const char* itv = "WeaponTimeToShootLevelDatas";
    const char* tmr = "powerupTimers";
    const char* pdm = "powerupDamages";
    switch (propertyIndex)
    {
    case 0:
        raise(damage, 0, dmg);
        break;
    // Going from Lvl0 to Lvl5 runs the steps for levels 0 to 4: the unlock, then three damage
    // raises (1, 3, 4) and three interval raises (1, 2, 4). Each list therefore needs four values
    // to use them all.
    case 1:
        if (level == 0)
            unlock_gun(1);
        if (level == 1 || level == 3 || level == 4)
            raise(damage, 1, dmg);
        if (level == 1 || level == 2 || level == 4 || level == 5)
            raise(interval, 1, itv);
        break;
    case 2:
    case 3:
        if (level == 0)
            unlock_gun(propertyIndex);
        // Runs on the unlocking step too, so a gun that starts at damage level 0 is at damage
        // level 1 once unlocked.
        raise(damage, propertyIndex, dmg);
        break;
    case 4:
    case 5: {
        // Both bomb powers follow one schedule and differ only in the entries and the routine they
        // use.
        int damage_entry = propertyIndex == 4 ? kBombDamage : kStickyDamage;
        int timer_entry = propertyIndex == 4 ? kBombTimer : kStickyTimer;
        if (level == 0)
            start_auto_weapon(propertyIndex == 4 ? kAutoBombs : kAutoStickyBombs);
        if (level == 1 || level == 3 || level == 4)
            raise(powerupDamages, damage_entry, pdm);
        if (level == 1 || level == 2 || level == 4 || level == 5)
            raise(powerupTimers, timer_entry, tmr);
        break;
    }
    // Up to Lvl5 the recharge entry rises twice (levels 1 and 2) and the active time three times
    // (1, 3, 4).
    case 6:
        if (level == 0)
            start_auto_weapon(kAutoShield);
        if (level == 1 || level == 2 || level == 5)
            raise(powerupTimers, kShieldTimer, tmr);
        if (level == 1 || level == 3 || level == 4)
            raise(shieldActiveTimers);
        break;
    // Levels 0 to 4 add one drone each, five in all, and the first of them is the unlock. The fire
    // rate rises at 1, 2 and 4 on the way to Lvl5.
    case 7:
        if (level <= 4)
            add_drone();
        if (level == 1 || level == 2 || level == 4 || level == 5)
            raise(droneFireRate);
        break;
    // Every step raises the damage, the first included, and no unlock call is made.
    case 8:
        raise(powerupDamages, kBashDamage, pdm);
        break;
    // This power has no unlock step: level 0 already raises the timer entry. Up to Lvl5 the timer
    // rises four times and the damage three.
    case 9:
        if (level == 0 || level == 1 || level == 3 || level == 4)
            raise(FLBombTimer);
        if (level == 1 || level == 2 || level == 3 || level == 5)
            raise(powerupDamages, kFLBombDamage, pdm);
        break;
    }
    // At Lvl5, 5 + 1 is not below 6, so the power stays there. The switch has run by then, so a
    // call at Lvl5 can still raise entries that have values left.
    if (level + 1 < kLevelCount)
        power.lvlUpgrade = static_cast<LvlUpgrade>(level + 1);
}
} // namespace game

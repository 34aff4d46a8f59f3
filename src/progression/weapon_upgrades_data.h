// WeaponUpgradesData: every number that upgrades change during a run (gun damage, interval and
// speed; automatic-weapon timers and damages; shield, drone and FL bomb values), the upgrade level
// of the ten powers, what each upgrade does and the text of its card. Nothing here is saved.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace game
{
class WeaponUpgradesData final : public platform::Component
{
public:
    GW_ENUM(LvlUpgrade, Lvl0, Lvl1, Lvl2, Lvl3, Lvl4, Lvl5);

    struct LvlData
    {
        using gw_record_tag = void;
        std::string name; // editor label
        int level = 0;    // index into ValueByLevel
        std::vector<float> ValueByLevel;
    };

    struct PowerLevel
    {
        using gw_record_tag = void;
        std::string name; // editor label
        LvlUpgrade lvlUpgrade = LvlUpgrade::Lvl0;
    };

    static inline platform::Ref<WeaponUpgradesData> instance;
    std::vector<PowerLevel> powerLevels;              // by power index
    std::vector<LvlData> WeaponDamageLevelData;       // by weapon number
    std::vector<LvlData> WeaponTimeToShootLevelDatas; // by weapon number
    std::vector<LvlData> WeaponSpeedLevelDatas;       // by weapon number; never raised
    std::vector<LvlData> powerupTimers;               // 0 bombs, 1 shield, 2 sticky, 3 drones
    LvlData shieldActiveTimers;
    LvlData droneCountLevels;            // its level is the drone count
    std::vector<LvlData> powerupDamages; // 0 bombs, 1 sticky, 2 bash, 3 FL bomb
    LvlData droneFireRate;
    LvlData FLBombTimer;
    LvlData FLBombDamages; // nothing reads it

    float GetWeaponDamageLevelValue(int weaponNumber);
    float GetWeaponShootTimerLevelValue(int weaponNumber);
    // Taken at the interval's level: a gun's projectiles speed up with its fire rate.
    float GetWeaponSpeedLevelValue(int weaponNumber);
    float GetPowerUpTimerValue(int powerIndex);
    float GetPowerUpDamageByLevel(int powerIndex);
    float GetShieldActiveTimer();
    float GetDroneShootTimer();
    float GetFLBombTimer();
    int GetDroneContByLevel() const { return droneCountLevels.level; }
    LvlUpgrade GetPowerLevel(int propertyIndex);
    bool CheckWeaponUnlocks(int propertyIndex);
    std::string GetDescription(int propertyIndex) const;
    // The same text without a copy: "" for a power or level that has none.
    std::string_view description_of(int propertyIndex) const;
    void UpgradePower(int propertyIndex);
    LvlData UpgradeVar(LvlData lvlData) const;

private:
    void awake() override;
    float value_at(const LvlData& data, int level, const char* field);
    float value_of(std::vector<LvlData>& list, int index, const char* field);
    LvlData* entry(std::vector<LvlData>& list, int index, const char* field);
    void raise(std::vector<LvlData>& list, int index, const char* field);
    // UpgradeVar in place: the entry's lists are not copied for a level.
    static void raise(LvlData& data);
    void unlock_gun(int weaponNumber);
    void start_auto_weapon(int index);
    void add_drone();
};
} // namespace game

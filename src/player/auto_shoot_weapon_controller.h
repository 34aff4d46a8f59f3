// AutoShootWeaponController: the player car's automatic weapons. One timer routine per weapon
// (bombs, sticky bombs, the shield, drone waves) counts down while the car can fire and then
// copies the weapon's inactive template under the car; the FL bomb is one more copy on request.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <vector>

namespace game
{
class PlayerWeaponController;
class WeaponUpgradesData;

class AutoShootWeaponController final : public platform::Component
{
public:
    GW_ENUM(AutoShootWeapons, simpleBomb, stickyBomb, shield);

    platform::Ref<PlayerWeaponController> playerWeaponController;
    platform::Ref<WeaponUpgradesData> weaponUpgradeData;
    std::vector<platform::Ref<platform::Object>>
        autoShootWeapons; // templates: 0 bomb, 1 shield, 2 sticky bomb, 3 FL bomb
    platform::RoutineHandle simpleBombCoroutine;
    platform::RoutineHandle stickyBombCoroutine;
    platform::RoutineHandle shieldCoroutine;
    platform::RoutineHandle droneGenerator;
    platform::Ref<platform::Object> shieldObj; // the shield copy shown last

    void ActivateAutoShootWeapon(int index);
    void InstantiateFLBomb();

private:
    void start() override;
    bool look_up();
    bool can_fire() const;
    float power_up_timer(int index) const;
    platform::Object* spawn(int template_index);
    platform::Routine weapon_timer(int routine); // routine: an ActivateAutoShootWeapon index
    static int timer_of(int routine);
    float fire(int routine);
    float raise_shield();
};
} // namespace game

#include "player/auto_shoot_weapon_controller.h"

#include "platform/core/world.h"
#include "player/animation_calls.h"
#include "player/player_car_controller.h"
#include "player/player_drone_handler.h"
#include "player/player_weapon_controller.h"
#include "progression/weapon_upgrades_data.h"

namespace game
{
GW_COMPONENT(AutoShootWeaponController)
{
    GW_FIELD(playerWeaponController);
    GW_FIELD(weaponUpgradeData);
    GW_FIELD(autoShootWeapons);
    GW_FIELD(shieldObj);
    GW_OP(ActivateAutoShootWeapon);
    GW_OP(InstantiateFLBomb);
}

namespace
{
// Indices of ActivateAutoShootWeapon, of the templates and of the power-up timers.
constexpr int kBombRoutine = 0, kShieldRoutine = 1, kStickyRoutine = 2, kBash = 3, kDroneWave = 4;
constexpr int kBombTemplate = 0, kShieldTemplate = 1, kStickyTemplate = 2, kFLBombTemplate = 3;
constexpr int kBombTimer = 0, kShieldTimer = 1, kStickyTimer = 2, kDroneWaveTimer = 3;
constexpr float kShieldFirstWait = 1;     // seconds before the first shield
constexpr float kShieldRetreatTime = 0.2; // the copy outlives its "ShieldOut" clip start by this
constexpr float kDroneWavePause = 7.3f;   // added to every drone-wave interval
} // namespace

void AutoShootWeaponController::start()
{
    look_up();
}

// The upgrade logic may switch a weapon on before this component's first frame.
bool AutoShootWeaponController::look_up()
{
    if (!playerWeaponController)
        playerWeaponController = get_component<PlayerWeaponController>();
    if (!weaponUpgradeData)
        weaponUpgradeData = WeaponUpgradesData::instance;
    if (!weaponUpgradeData)
        platform::report_fault(*this, "weaponUpgradeData", "no WeaponUpgradesData in the scene");
    if (!playerWeaponController)
        platform::report_fault(*this, "playerWeaponController",
                               "no PlayerWeaponController on the car");
    return weaponUpgradeData && playerWeaponController;
}

bool AutoShootWeaponController::can_fire() const
{
    return playerWeaponController && playerWeaponController->canFire;
}

float AutoShootWeaponController::power_up_timer(int index) const
{
    return weaponUpgradeData ? weaponUpgradeData->GetPowerUpTimerValue(index) : 0;
}

void AutoShootWeaponController::ActivateAutoShootWeapon(int index)
{
    if (index == kBash)
    {
        if (look_up() && playerWeaponController->playerCarController)
            playerWeaponController->playerCarController->BashAttack();
        return;
    }
    platform::RoutineHandle* handle = index == kBombRoutine     ? &simpleBombCoroutine
                                      : index == kShieldRoutine ? &shieldCoroutine
                                      : index == kStickyRoutine ? &stickyBombCoroutine
                                      : index == kDroneWave     ? &droneGenerator
                                                                : nullptr;
    if (handle && !*handle && look_up())
        *handle = start_routine(weapon_timer(index));
}

void AutoShootWeaponController::InstantiateFLBomb()
{
    spawn(kFLBombTemplate);
}

// A copy of the template beside it under the same parent, in the template's local place.
platform::Object* AutoShootWeaponController::spawn(int template_index)
{
    if (template_index >= static_cast<int>(autoShootWeapons.size()) ||
        !autoShootWeapons[static_cast<size_t>(template_index)])
    {
        platform::report_fault(*this, "autoShootWeapons",
                               "no template " + std::to_string(template_index));
        return nullptr;
    }
    platform::Object& tmpl = *autoShootWeapons[static_cast<size_t>(template_index)];
    platform::Object& copy =
        tmpl.parent() ? world().instantiate(tmpl, *tmpl.parent()) : world().instantiate(tmpl);
    copy.set_active(true);
    return &copy;
}

// [SECTION] Timer routines: one step a frame at its end; the timer stands still while the car
// cannot fire, and fires when it goes strictly below zero.
platform::Routine AutoShootWeaponController::weapon_timer(int routine)
{
    float timer = routine == kShieldRoutine ? kShieldFirstWait : power_up_timer(timer_of(routine));
    for (;;)
    {
        co_await platform::end_of_frame();
        if (!can_fire())
            continue;
        timer -= world().time().delta_time();
        if (timer >= 0)
            continue;
        timer = power_up_timer(timer_of(routine)) + (routine == kDroneWave ? kDroneWavePause : 0);
        // The shield's interval counts only while no shield is up.
        if (const float up = fire(routine); up > 0)
            co_await platform::wait_seconds(up);
    }
}

int AutoShootWeaponController::timer_of(int routine)
{
    return routine == kBombRoutine     ? kBombTimer
           : routine == kShieldRoutine ? kShieldTimer
           : routine == kStickyRoutine ? kStickyTimer
                                       : kDroneWaveTimer;
}

// What a timer does when it runs out; the seconds its routine then rests.
float AutoShootWeaponController::fire(int routine)
{
    switch (routine)
    {
    case kBombRoutine:
        spawn(kBombTemplate);
        return 0;
    case kStickyRoutine:
        spawn(kStickyTemplate);
        return 0;
    case kShieldRoutine:
        return raise_shield();
    default:
        if (PlayerDroneHandler* drones = playerWeaponController->playerDroneHandler.get())
            drones->GenerateDrones(weaponUpgradeData->GetDroneContByLevel());
        else
            platform::report_fault(*this, "playerWeaponController",
                                   "a drone wave found no PlayerDroneHandler on the car");
        return 0;
    }
}

float AutoShootWeaponController::raise_shield()
{
    const float up = weaponUpgradeData->GetShieldActiveTimer();
    platform::Object* copy = spawn(kShieldTemplate);
    if (!copy)
        return 0;
    shieldObj = copy;
    if (AnimationCalls* calls = copy->get_component_in_children<AnimationCalls>())
        calls->ShieldOutAnimationWithDelay(up);
    else
        platform::report_fault(*this, "autoShootWeapons", "the shield has no AnimationCalls");
    world().destroy(*copy, up + kShieldRetreatTime);
    return up + kShieldRetreatTime;
}
} // namespace game

/*
 * Turns pointer drags into an aim point in the world, and a lift of the pointer into the chosen FL
 * power. Awake gathers the components on the car and its children, start the scene-wide ones, and
 * update then runs in a fixed order: press, aim, lift, cool-down. The press stores lastInputPos,
 * from which aim measures the drag, and aim leaves its result in shootTargetPos. The enemy unit
 * arrives separately, through a delayed routine that a newer request replaces.
 */
#include "player/player_weapon_controller.h"

#include "enemies/enemy_module_handler.h"
#include "flow/ui_manager.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/interface.h"
#include "player/auto_shoot_weapon_controller.h"
#include "player/camera_movement.h"
#include "player/player_car_controller.h"
#include "player/player_drone_handler.h"
#include "progression/upgrade_cards_handler.h"
#include "progression/weapon_upgrades_data.h"

#include <algorithm>

namespace game
{
GW_COMPONENT(PlayerWeaponController)
{
    GW_FIELD(canFire);
    GW_FIELD(isTouchingScreen);
    GW_FIELD(targetUI);
    GW_FIELD(mainCamera);
    GW_FIELD(shootTargetPos);
    GW_FIELD(currentEnemyModule);
    GW_FIELD(aimMoveSpeed);
    GW_FIELD(targetHitLayers);
    GW_FIELD(targetPoints);
    GW_FIELD(cameraMovement);
    GW_FIELD(controlStat);
    GW_FIELD(lastInputPos);
    GW_FIELD(GunResfs);
    GW_FIELD(autoWeaponController);
    GW_FIELD(playerDroneHandler);
    GW_FIELD(playerCarController);
    GW_FIELD(selectedFLPower);
    GW_FIELD(FLbombPowerTimer);
    GW_FIELD(uIManager);
    GW_FIELD(upgradeCardsHandler);
    GW_OP(ActiveGun);
    GW_OP(SetEnemyModule);
    GW_OP(SetModuleWithDelay);
    GW_OP(OnFLAttack);
    GW_OP(IsPointerOverUIObject);
}

namespace
{
constexpr float kAimRayLength = 100; // world units
constexpr int kDodge = 0, kFLBomb = 1, kBash = 2;
} // namespace

void PlayerWeaponController::awake()
{
    instance = this;
    autoWeaponController = get_component<AutoShootWeaponController>();
    playerDroneHandler = object().get_component_in_children<PlayerDroneHandler>();
    playerCarController = get_component<PlayerCarController>();
}

void PlayerWeaponController::start()
{
    // While a loaded tree wakes, its children may not count as active yet.
    if (!playerDroneHandler)
        playerDroneHandler = object().get_component_in_children<PlayerDroneHandler>();
    mainCamera = platform::Camera::main(world());
    uIManager = UIManager::instance;
    if (uIManager && uIManager->aimUI)
    {
        targetUI = uIManager->aimUI;
        targetUI->set_active(true);
    }
    else
        platform::report_fault(*this, "targetUI", "no aim marker (UIManager.aimUI) in the scene");
    cameraMovement = CameraMovement::instance;
    // The aim points start at their parents' origins, so all views begin with the same local
    // offset.
    for (const platform::Ref<platform::Object>& p : targetPoints)
        if (p)
            p->transform().set_local_position(platform::vec3(0));
    if (uIManager)
        selectedFLPower = uIManager->selectedFLPower;
    upgradeCardsHandler = UpgradeCardsHandler::instance;
}

void PlayerWeaponController::ActiveGun(int index)
{
    // Checked before any gun is hidden, so a bad number leaves the current gun showing.
    if (index < 0 || static_cast<size_t>(index) >= GunResfs.size())
    {
        platform::report_fault(*this, "GunResfs", "no gun " + std::to_string(index));
        return;
    }
    for (const platform::Ref<platform::Object>& gun : GunResfs)
        if (gun)
            gun->set_active(false);
    GunResfs[static_cast<size_t>(index)]->set_active(true);
}

// [SECTION] The enemy unit assigned to the player
void PlayerWeaponController::SetEnemyModule(platform::Ref<EnemyModuleHandler> enemyModuleHandler,
                                            float delay)
{
    // Only the latest request may win. If unit A is asked for with a delay of 2 s and unit B one
    // second later with 0.5 s, B is set at 1.5 s; without this stop, A would replace it at 2 s.
    if (enemySetCoroutine)
        stop_routine(enemySetCoroutine);
    enemySetCoroutine = SetModuleWithDelay(enemyModuleHandler, delay);
}

platform::RoutineHandle PlayerWeaponController::SetModuleWithDelay(
    platform::Ref<EnemyModuleHandler> enemyModuleHandler, float delay)
{
    // Called directly, this does not store the handle, so a later SetEnemyModule cannot stop the
    // routine it starts.
    return start_routine(set_module_with_delay(enemyModuleHandler, delay));
}

platform::Routine PlayerWeaponController::set_module_with_delay(
    platform::Ref<EnemyModuleHandler> unit, float delay)
{
    co_await platform::wait_seconds(delay);
    // An empty unit leaves the current one in place, so this path cannot be used to clear it.
    if (unit)
        currentEnemyModule = unit;
}

// [SECTION] The frame
bool PlayerWeaponController::IsPointerOverUIObject()
{
    return platform::pointer_over_interface(world());
}

bool PlayerWeaponController::pointer_over_interface()
{
    return IsPointerOverUIObject() || platform::pointer_over_interface(world());
}

void PlayerWeaponController::update()
{
    debug_gun_keys();
    const platform::Input& input = world().input();
    int view = cameraMovement ? cameraMovement->cameraViewIndex : 0;
    platform::vec2 pointer = input.pointer_position();
    if (input.pointer_down())
    {
        // Stored even when the press is on the interface, because aim drags whenever the pointer
        // is held. Otherwise the first drag would be measured from where the last touch ended and
        // the marker would jump.
        lastInputPos = platform::vec3(pointer, 0);
        if (!pointer_over_interface())
            isTouchingScreen = true;
    }
    controlStat = ControlStat::Manual;
    if (currentEnemyModule && currentEnemyModule->moduleIsDestroyed)
        currentEnemyModule = nullptr;
    // Runs before the lift is handled, so a power fired in this frame finds the aim already
    // brought up to date.
    aim(view);
    if (input.pointer_up())
    {
        bool panel_open = upgradeCardsHandler && upgradeCardsHandler->upgradePanelActive;
        if (!pointer_over_interface() && !panel_open)
            OnFLAttack();
        // Cleared even when the lift is over the interface or a panel is open, so a lift that
        // fires nothing still releases the trigger.
        isTouchingScreen = false;
    }
    // The timer stops at the first value below zero: with 0.01 s left, a frame of 0.016 s takes it
    // to -0.006 and it stays there.
    if (FLbombPowerTimer >= 0)
        FLbombPowerTimer -= world().time().delta_time();
}

void PlayerWeaponController::aim(int view)
{
    // With no point for this view the whole step is skipped, and shootTargetPos keeps its last
    // value.
    if (view < 0 || static_cast<size_t>(view) >= targetPoints.size() || !targetPoints[view])
    {
        platform::report_fault(*this, "targetPoints",
                               "no aim target for camera view " + std::to_string(view));
        return;
    }
    const platform::Input& input = world().input();
    platform::Transform& target = targetPoints[static_cast<size_t>(view)]->transform();
    platform::vec3 marker = targetUI ? targetUI->transform().position() : platform::vec3(0);
    if (input.pointer_held())
    {
        platform::vec2 pointer = input.pointer_position();
        float dt = world().time().delta_time();
        // The drag is relative: what counts is how far the pointer moved since the last frame, not
        // where it is. Ten pixels at speed 1 in a frame of 0.02 s give 0.2, which moves the marker
        // in pixels and the aim point in local units.
        float dx = (pointer.x - lastInputPos.x) * aimMoveSpeed * dt;
        float dy = (pointer.y - lastInputPos.y) * aimMoveSpeed * dt;
        target.set_local_position(target.local_position() + platform::vec3(dx, dy, 0));
        lastInputPos = platform::vec3(pointer, 0);
        marker.x += dx;
        marker.y += dy;
    }
    // The other views' points follow the active one, so a change of camera view carries on from
    // the same local offset.
    for (const platform::Ref<platform::Object>& p : targetPoints)
        if (p)
            p->transform().set_local_position(target.local_position());
    platform::vec2 screen = platform::screen_size(world());
    // Keeps the marker, and so the ray, within the screen: on a screen 1920 wide, an x of 1930
    // becomes 1920.
    marker.x = std::clamp(marker.x, 0.0f, screen.x);
    marker.y = std::clamp(marker.y, 0.0f, screen.y);
    if (targetUI)
        targetUI->transform().set_position(marker);
    if (!mainCamera)
        return;
    platform::ScreenRay ray = mainCamera->screen_point_to_ray(platform::vec2(marker));
    auto hit = world().subsystem<platform::Physics>().raycast(ray.origin, ray.direction,
                                                              kAimRayLength, targetHitLayers.value);
    // A ray that hits nothing in the chosen layers within its length leaves the last aim point
    // standing.
    if (hit)
        shootTargetPos = hit->point;
}

// Only the bomb is held back by a cool-down here; dodge and bash are passed on to the car at each
// call. A number outside the three does nothing.
void PlayerWeaponController::OnFLAttack()
{
    switch (selectedFLPower)
    {
    case kDodge:
        if (playerCarController)
            playerCarController->DodgeAttack();
        break;
    case kFLBomb:
        // Zero counts as ready, so the first bomb can be thrown with the timer at its starting
        // value.
        if (FLbombPowerTimer <= 0)
        {
            if (autoWeaponController)
                autoWeaponController->InstantiateFLBomb();
            if (WeaponUpgradesData::instance)
                FLbombPowerTimer = WeaponUpgradesData::instance->GetFLBombTimer();
        }
        break;
    case kBash:
        if (playerCarController)
            playerCarController->BashAttack();
        break;
    default:
        break;
    }
}

// Keys 1 to 4 bring up the guns in a debug build, for trying them without the menu.
void PlayerWeaponController::debug_gun_keys()
{
#ifndef NDEBUG
    static const char* const keys[] = {"1", "2", "3", "4"};
    // Key "1" brings up gun 0 and key "4" gun 3. The size test keeps a key without a gun from
    // reaching ActiveGun, which would report a fault.
    for (int i = 0; i < 4; ++i)
        if (world().input().key_down(keys[i]) && static_cast<size_t>(i) < GunResfs.size())
            ActiveGun(i);
#endif
}
} // namespace game

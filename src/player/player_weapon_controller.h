// PlayerWeaponController: the player car's aiming and trigger, and its hub. Each frame the finger
// drags the aim marker like a track pad, a ray through the marker gives the aim point, a touch on
// the play area holds the trigger and a lift fires the chosen FL power.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/physics/layer_mask.h"

#include <vector>

namespace platform
{
class Camera;
}

namespace game
{
class EnemyModuleHandler;
class CameraMovement;
class AutoShootWeaponController;
class PlayerDroneHandler;
class PlayerCarController;
class UIManager;
class UpgradeCardsHandler;

class PlayerWeaponController final : public platform::Component
{
public:
    GW_ENUM(ControlStat, Auto, Manual);

    static inline platform::Ref<PlayerWeaponController> instance;
    bool canFire = true; // false once the car is destroyed
    bool isTouchingScreen = false;
    platform::Ref<platform::Object> targetUI; // the aim marker; its position is in screen pixels
    platform::Ref<platform::Camera> mainCamera;
    platform::vec3 shootTargetPos{0, 0, 0};
    platform::Ref<EnemyModuleHandler> currentEnemyModule;
    float aimMoveSpeed = 1;
    platform::LayerMask targetHitLayers;
    std::vector<platform::Ref<platform::Object>> targetPoints; // by camera view index
    platform::Ref<CameraMovement> cameraMovement;
    ControlStat controlStat = ControlStat::Auto;
    platform::vec3 lastInputPos{0, 0, 0};                  // screen pixels
    std::vector<platform::Ref<platform::Object>> GunResfs; // by weapon number
    platform::Ref<AutoShootWeaponController> autoWeaponController;
    platform::Ref<PlayerDroneHandler> playerDroneHandler;
    platform::Ref<PlayerCarController> playerCarController;
    int selectedFLPower = 0;    // 0 dodge, 1 FL bomb, 2 bash
    float FLbombPowerTimer = 0; // cool-down, seconds
    platform::Ref<UIManager> uIManager;
    platform::Ref<UpgradeCardsHandler> upgradeCardsHandler;
    platform::RoutineHandle enemySetCoroutine;

    void ActiveGun(int index);
    void SetEnemyModule(platform::Ref<EnemyModuleHandler> enemyModuleHandler, float delay);
    platform::RoutineHandle SetModuleWithDelay(platform::Ref<EnemyModuleHandler> enemyModuleHandler,
                                               float delay);
    void OnFLAttack();
    bool IsPointerOverUIObject();

private:
    void awake() override;
    void start() override;
    void update() override;
    platform::Routine set_module_with_delay(platform::Ref<EnemyModuleHandler> unit, float delay);
    bool pointer_over_interface();
    void aim(int view);
    void debug_gun_keys();
};
} // namespace game

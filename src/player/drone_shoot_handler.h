// DroneShootHandler: one drone. It flies towards its slot's point and, while its controller has a
// target, turns its gun to it and fires the drone projectile at the drone fire interval.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "player/weapon_references.h"

namespace platform
{
class ParticleSystem;
}

namespace game
{
class PlayerDroneHandler;
class WeaponUpgradesData;
class GameManager;

class DroneShootHandler final : public platform::Component
{
public:
    platform::Ref<PlayerDroneHandler> playerDroneHandler;
    WeaponReferences weaponReferences;
    platform::Ref<platform::Object> gunPointer;
    platform::Ref<platform::ParticleSystem> shootParticleSystem;
    float tempTimer = 0; // seconds until the next shot
    int droneNumber = 0;
    platform::Ref<WeaponUpgradesData> weaponUpgradesData;
    bool canAttack = false;
    platform::Ref<GameManager> gameManager;

    void ActiveAttack();
    void Fire();

private:
    void start() override;
    void update() override;
};
} // namespace game

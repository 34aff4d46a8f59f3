// EnemyFireHandler: a gunman's gun. While its rig's aim is steady it fires a copy of its projectile
// template straight at the player at a fixed interval; the projectile's own contact deals damage.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "player/weapon_references.h"

#include <span>
#include <string>
#include <vector>

namespace platform
{
class ParticleSystem;
}

namespace game
{
class EnemyShootRigHandler;

class EnemyFireHandler final : public platform::Component
{
public:
    WeaponReferences weaponReferences; // template, muzzle effect, muzzle, interval and speed
    platform::Ref<EnemyShootRigHandler> bikeEnemy; // the rig whose canShoot the gun obeys
    float tempTimer = 0;                           // seconds to the next shot
    platform::Ref<platform::ParticleSystem> shootParticleSystem;

    void Fire();

    void check_load(platform::RuleFaults& faults) const;

private:
    void start() override;
    void update() override;
};
} // namespace game

// WeaponReferences: the record every gun carries (template, muzzle effect, muzzle, kind, first
// wait, speed, weapon number), embedded by value in the gun components.
#pragma once

#include "platform/core/object.h"
#include "player/weapon_container.h"

namespace game
{
struct WeaponReferences
{
    using gw_record_tag = void;
    using WeaponType = WeaponContainer::WeaponType;

    platform::Ref<platform::Object> loadPrefab;    // each shot makes a copy of it
    platform::Ref<platform::Object> shootParticle; // its particle system plays on every shot
    platform::Ref<platform::Object> spawnPoint;    // the muzzle
    WeaponType weaponType = WeaponType::Pistol;
    float timeToShoot = 0; // seconds before the first shot
    float speed = 0;       // projectile speed of drone and enemy guns, units per second
    int weaponNumber = 0;  // index into the per-weapon upgrade lists
};
} // namespace game

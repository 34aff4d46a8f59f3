// WeaponContainer: marks a gun object and names the shared gun vocabulary: the gun kind and the
// gun record (weapon_references.h) that every gun of the player, the drones and the enemies
// carries.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace game
{
struct WeaponReferences;

class WeaponContainer final : public platform::Component
{
public:
    GW_ENUM(WeaponType, Pistol, IceBeam, FlameThrower);
    using WeaponReferences = game::WeaponReferences;

    WeaponType weaponType = WeaponType::Pistol; // nothing in the game reads it
};
} // namespace game

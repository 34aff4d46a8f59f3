#include "player/weapon_references.h"

namespace game
{
GW_RECORD(WeaponReferences)
{
    GW_FIELD(loadPrefab);
    GW_FIELD(shootParticle);
    GW_FIELD(spawnPoint);
    GW_FIELD(weaponType);
    GW_FIELD(timeToShoot);
    GW_FIELD(speed);
    GW_FIELD(weaponNumber).min(0.0f).max(3.0f); // indexes the four guns' upgrade lists
}
} // namespace game

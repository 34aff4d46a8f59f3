/*
 * Lists the gun kind as the component's one registered field.
 */
#include "player/weapon_container.h"

namespace game
{
GW_COMPONENT(WeaponContainer)
{
    GW_FIELD(weaponType);
}
} // namespace game

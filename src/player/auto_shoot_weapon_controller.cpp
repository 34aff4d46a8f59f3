#include "player/auto_shoot_weapon_controller.h"

#include "platform/core/registry.h"

namespace game
{
GW_COMPONENT(AutoShootWeaponController)
{
    GW_FIELD(autoShootWeapons);
    GW_FIELD(fl_bombs);
    GW_OP(ActivateAutoShootWeapon);
    GW_OP(InstantiateFLBomb);
}

void AutoShootWeaponController::ActivateAutoShootWeapon(int index)
{
    note_stub_call(*this, received, "ActivateAutoShootWeapon", std::to_string(index));
}

void AutoShootWeaponController::InstantiateFLBomb()
{
    ++fl_bombs;
    note_stub_call(*this, received, "InstantiateFLBomb");
}
} // namespace game

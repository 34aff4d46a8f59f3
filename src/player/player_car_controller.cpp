#include "player/player_car_controller.h"

#include "platform/core/registry.h"

namespace game
{
GW_COMPONENT(PlayerCarController)
{
    GW_FIELD(dodges);
    GW_FIELD(bashes);
    GW_OP(DodgeAttack);
    GW_OP(BashAttack);
}

void PlayerCarController::DodgeAttack()
{
    ++dodges;
    note_stub_call(*this, received, "DodgeAttack");
}

void PlayerCarController::BashAttack()
{
    ++bashes;
    note_stub_call(*this, received, "BashAttack");
}
} // namespace game

#include "player/player_car_controller.h"

#include "platform/core/registry.h"

namespace game
{
GW_COMPONENT(PlayerCarController)
{
    GW_FIELD(allViewHealthBars);
    GW_FIELD(dodges);
    GW_FIELD(bashes);
    GW_OP(DodgeAttack);
    GW_OP(BashAttack);
    GW_OP(ActiveViewHealthBar);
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

namespace game
{
void PlayerCarController::ActiveViewHealthBar(int index)
{
    for (size_t i = 0; i < allViewHealthBars.size(); ++i)
        if (allViewHealthBars[i])
            allViewHealthBars[i]->set_active(static_cast<int>(i) == index);
}
} // namespace game

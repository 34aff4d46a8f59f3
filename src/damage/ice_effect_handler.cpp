#include "damage/ice_effect_handler.h"

#include "platform/core/format.h"
#include "platform/core/registry.h"

namespace game
{
GW_COMPONENT(IceEffectHandler)
{
    GW_FIELD(ice_damage_sum);
    GW_OP(SetTargetIceEffect);
}

void IceEffectHandler::SetTargetIceEffect(float damage, float startHealth)
{
    ice_damage_sum += damage;
    note_stub_call(*this, received, "SetTargetIceEffect",
                   platform::format_general(damage) + ", " + platform::format_general(startHealth));
}
} // namespace game

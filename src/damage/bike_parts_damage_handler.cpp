#include "damage/bike_parts_damage_handler.h"

#include "platform/core/registry.h"

namespace game
{
GW_COMPONENT(BikePartsDamageHandler)
{
    GW_FIELD(health);
    GW_OP(DamagePart);
}

void BikePartsDamageHandler::DamagePart(int damage)
{
    note_stub_call(*this, received, "DamagePart", std::to_string(damage));
}
} // namespace game

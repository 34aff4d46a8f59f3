#include "damage/car_parts_damage_handler.h"

#include "platform/core/registry.h"

namespace game
{
GW_COMPONENT(CarPartsDamageHandler)
{
    GW_FIELD(health);
    GW_OP(DamagePart);
}

void CarPartsDamageHandler::DamagePart(int damage)
{
    note_stub_call(*this, received, "DamagePart", std::to_string(damage));
}
} // namespace game

#include "damage/ragdoll_parts_collision.h"

#include "damage/dm_part_damage_handler.h"
#include "damage/health_handler.h"

namespace game
{
GW_COMPONENT(RagdollPartsCollision)
{
    GW_FIELD(ragdollType);
    GW_FIELD(bodyPart);
    GW_FIELD(dMDamageHandler);
    GW_FIELD(healthHandler);
    GW_FIELD(helmetObj);
    GW_OP(Damage);
}

void RagdollPartsCollision::start()
{
    if (!dMDamageHandler)
        dMDamageHandler = object().get_component_in_parent<DMPartDamageHandler>();
    if (!healthHandler)
        healthHandler = get_component<HealthHandler>();
}

void RagdollPartsCollision::Damage(int damageAmount, bool explosionImpact, bool iceAttack)
{
    note_stub_call(*this, received, "Damage",
                   std::to_string(damageAmount) + ", " + (explosionImpact ? "true" : "false") +
                       ", " + (iceAttack ? "true" : "false"));
    if (dMDamageHandler)
        dMDamageHandler->CharacterBodyDamage(static_cast<int>(bodyPart), damageAmount, iceAttack);
}
} // namespace game

/*
 * Passes a hit on one limb collider to the character's damageable part and, while the limb wears a
 * helmet, to the helmet's own health. The registered rule checks the limb's setup, start fills in
 * whichever of the two handlers was left empty, and Damage works through them. Both halves of a
 * hit depend on bodyPart, which Damage itself changes from HeadWithHelmet to Head when the helmet
 * breaks.
 */
#include "damage/ragdoll_parts_collision.h"

#include "damage/accessories_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "damage/health_handler.h"
#include "platform/core/log.h"

namespace game
{
using Limb = RagdollPartsCollision::BodyParts;
using Kind = DMPartDamageHandler::ModuleParts;

namespace
{
// Falls back to the same parent lookup as start, so a limb with no handler set is judged by the
// part it would end up with.
void check_limb(const RagdollPartsCollision& limb, platform::RuleFaults& faults)
{
    const platform::Object& o = limb.object();
    const DMPartDamageHandler* part = limb.dMDamageHandler
                                          ? limb.dMDamageHandler.get()
                                          : o.get_component_in_parent<DMPartDamageHandler>();
    // Any other part would take a head hit as its whole health (a car body's, say).
    if (!part ||
        (part->modulePart != Kind::CarCharacter && part->modulePart != Kind::BikeCharacter))
        faults.add("dMDamageHandler", "the limb's nearest DMPartDamageHandler must be a driver's "
                                      "or rider's (CarCharacter or BikeCharacter)");
    if (limb.bodyPart != Limb::HeadWithHelmet)
        return;
    if (!limb.healthHandler && !o.get_component<HealthHandler>())
        faults.add("healthHandler", "a HeadWithHelmet limb needs the helmet's HealthHandler on "
                                    "its own object");
    if (!limb.helmetObj || !limb.helmetObj->get_component<AccessoriesHandler>())
        faults.add("helmetObj", "a HeadWithHelmet limb needs a helmet with an AccessoriesHandler");
}
} // namespace

GW_COMPONENT(RagdollPartsCollision)
{
    GW_FIELD(ragdollType);
    GW_FIELD(bodyPart);
    GW_FIELD(dMDamageHandler);
    GW_FIELD(healthHandler);
    GW_FIELD(helmetObj);
    GW_OP(Damage);
    reg.rule(&check_limb);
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
    if (ragdollType != RagdollType::PoliceBikeRagdoll)
        return;
    // A blast is never a head hit, helmet or not.
    const Limb hit = explosionImpact ? Limb::Other : bodyPart;
    // The limb goes over as a plain number, so reordering BodyParts changes what the part is told.
    if (dMDamageHandler)
        dMDamageHandler->CharacterBodyDamage(static_cast<int>(hit), damageAmount, iceAttack);
    // Tests bodyPart rather than hit: a blast reaches the character as Other but still wears the
    // helmet down.
    if (bodyPart != Limb::HeadWithHelmet || !healthHandler || healthHandler->is_dead())
        return;
    platform::log_info("helmet collision");
    healthHandler->UpdateHealth(-damageAmount);
    if (!healthHandler->is_dead())
        return;
    bodyPart = Limb::Head; // the next hit on this limb kills outright
    // Reached once per helmet break, because bodyPart is already Head and later hits return above.
    if (helmetObj)
        if (AccessoriesHandler* flight = helmetObj->get_component<AccessoriesHandler>())
            flight->set_enabled(true);
}
} // namespace game

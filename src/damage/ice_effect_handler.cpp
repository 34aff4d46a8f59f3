#include "damage/ice_effect_handler.h"

#include "damage/material_lerp.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace game
{
GW_COMPONENT(IceEffectHandler)
{
    GW_FIELD(currentEffectHealth);
    GW_FIELD(iceMaterialLerps);
    GW_FIELD(lerpTarget);
    GW_FIELD(tempTarget);
    GW_OP(SetTargetIceEffect);
}

namespace
{
// Share of the remaining gap to the target level closed each frame, whatever the frame time.
constexpr float kFreezeSmoothing = 0.1f;
} // namespace

void IceEffectHandler::SetTargetIceEffect(float damage, float startHealth)
{
    currentEffectHealth += damage;
    if (startHealth <= 0)
    {
        // The fraction divides by the start health: a unit without one cannot freeze.
        platform::report_fault(*this, "tempTarget", "an ice hit on a unit with no start health");
        return;
    }
    tempTarget = 1 - (startHealth - currentEffectHealth) / startHealth;
}

void IceEffectHandler::update()
{
    // Level 1 ends the colour phase at half the start health; 2 is frozen through at all of it.
    lerpTarget = lerpTarget + (2 * tempTarget - lerpTarget) * kFreezeSmoothing;
    for (const platform::Ref<MaterialLerp>& lerp : iceMaterialLerps)
        if (lerp)
            lerp->UpdateIceTimer(lerpTarget);
}
} // namespace game

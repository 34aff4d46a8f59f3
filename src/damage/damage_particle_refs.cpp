/*
 * Writes a damage value into the label of a floating number and, from start(), schedules the whole
 * object for removal after kLifetime, whether or not a value was set.
 */
#include "damage/damage_particle_refs.h"

#include "platform/core/format.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/ui/graphic.h"

namespace game
{
GW_COMPONENT(DamageParticleRefs)
{
    GW_FIELD(animatedText).required();
    GW_OP(SetTextValue);
}

void DamageParticleRefs::start()
{
    world().destroy(object(), kLifetime);
}

void DamageParticleRefs::SetTextValue(int value)
{
    if (!animatedText)
    {
        platform::report_fault(*this, "animatedText", "no label for the damage number");
        return;
    }
    animatedText->text = platform::format_int(value);
}
} // namespace game

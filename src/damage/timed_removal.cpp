/*
 * Schedules the object's destruction on the first Begin; the flag makes later calls leave the
 * running countdown alone.
 */
#include "damage/timed_removal.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace game
{
GW_RECORD(TimedRemoval::Tuning)
{
    GW_FIELD(lifetime).min(0.0f);
}

GW_COMPONENT(TimedRemoval)
{
    GW_FIELD(tuning);
    GW_OP(Begin);
}

void TimedRemoval::Begin()
{
    if (begun_)
        return;
    begun_ = true;
    world().destroy(object(), tuning.lifetime);
}
} // namespace game

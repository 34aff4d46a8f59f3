/*
 * Shows one variant from a list when a collider tagged RandomObjectActivator enters the trigger. A
 * single draw picks the index, and the loop then switches off the other entries, including the
 * previous choice.
 */
#include "damage/activate_random_object.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"

namespace game
{
GW_COMPONENT(ActivateRandomObject)
{
    GW_FIELD(randomObjects);
}

void ActivateRandomObject::on_trigger_enter(platform::Collider& other)
{
    if (!other.object().compare_tag("RandomObjectActivator") || randomObjects.empty())
        return;
    int chosen = world().random().range(0, static_cast<int>(randomObjects.size()));
    for (size_t i = 0; i < randomObjects.size(); ++i)
        if (randomObjects[i])
            randomObjects[i]->set_active(static_cast<int>(i) == chosen);
}
} // namespace game

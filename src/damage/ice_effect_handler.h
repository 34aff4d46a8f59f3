// IceEffectHandler: a unit's freezing look. The colour steps come with the material effects; for
// now each ice hit is noted and the freeze it would build up is summed.
#pragma once

#include "damage/stub_calls.h"
#include "platform/core/component.h"

namespace game
{
class IceEffectHandler final : public platform::Component
{
public:
    void SetTargetIceEffect(float damage, float startHealth);

    float ice_damage_sum = 0;
    StubCalls received;
};
} // namespace game

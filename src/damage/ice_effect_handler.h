// IceEffectHandler: a unit's freezing look. Every ice hit adds to the unit's ice damage; each frame
// the shown freeze level closes a tenth of the gap to its target and every renderer of the unit
// (a MaterialLerp) shows it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

#include <vector>

namespace game
{
class MaterialLerp;

class IceEffectHandler final : public platform::Component
{
public:
    float currentEffectHealth = 0; // ice damage received so far; it only grows
    std::vector<platform::Ref<MaterialLerp>> iceMaterialLerps;
    float lerpTarget = 0; // the shown freeze level, 0 (none) to 2 (frozen through)
    float tempTarget = 0; // the ice damage as a fraction of the unit's start health

    void SetTargetIceEffect(float damage, float startHealth);

private:
    void update() override;
};
} // namespace game

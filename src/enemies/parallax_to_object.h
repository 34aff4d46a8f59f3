// ParallaxToObject: a scenery piece that drifts along its parent's z axis at the shared speed.
#pragma once

#include "platform/core/component.h"

namespace game
{
class ParallaxToObject final : public platform::Component
{
private:
    void update() override;
};
} // namespace game

// ParallaxMovement: a looping scenery piece. It moves towards `target` at its speed times the
// shared factor and jumps back to `ResetStartPos` on arrival.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game
{
class ParallaxHandler;

class ParallaxMovement final : public platform::Component
{
public:
    float speed = 0;                 // units per second at factor 1
    platform::vec3 ResetStartPos{0}; // local position
    platform::vec3 target{0};        // local position
    platform::Ref<ParallaxHandler> parallaxHandler;

private:
    void start() override;
    void update() override;
};
} // namespace game

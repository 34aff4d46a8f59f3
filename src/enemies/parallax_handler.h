// ParallaxHandler: the one speed factor of the scenery and the vehicle run-ins. The player's car
// stands still; the world moves past it, and comes to a halt once the run is lost.
#pragma once

#include "platform/core/component.h"

namespace game
{
class ParallaxHandler final : public platform::Component
{
public:
    static inline platform::Ref<ParallaxHandler> instance;
    float speedMultiplier = 1;
    bool decreaseSpeed = false; // set at game over: the factor fades to 0

private:
    void awake() override;
    void update() override;
};
} // namespace game

#include "enemies/parallax_handler.h"

#include "platform/core/registry.h"

namespace game
{
namespace
{
// Fraction of the way to a halt per frame (frame-rate dependent, as the scenery's feel was tuned).
constexpr float kFadePerFrame = 0.025f;
} // namespace

GW_COMPONENT(ParallaxHandler)
{
    GW_FIELD(speedMultiplier).min(0.0f);
    GW_FIELD(decreaseSpeed);
}

void ParallaxHandler::awake()
{
    instance = this;
}

void ParallaxHandler::update()
{
    if (decreaseSpeed)
        speedMultiplier = platform::lerp_unclamped(speedMultiplier, 0.0f, kFadePerFrame);
}
} // namespace game

/*
 * Adds a frame-time-scaled step to the piece's local position in update, with no end point or loop
 * back.
 */
#include "enemies/parallax_to_object.h"

#include "enemies/parallax_handler.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace game
{
namespace
{
constexpr float kUnitsPerSecond = 2; // at full scenery speed
} // namespace

GW_COMPONENT(ParallaxToObject) {}

void ParallaxToObject::update()
{
    // Without a handler the piece drifts at full speed; at factor 0.5 a 0.02 s frame moves it 0.02
    // units.
    const float factor = ParallaxHandler::instance ? ParallaxHandler::instance->speedMultiplier : 1;
    platform::Transform& t = transform();
    t.set_local_position(t.local_position() + platform::kForward * factor * kUnitsPerSecond *
                                                  world().time().delta_time());
}
} // namespace game

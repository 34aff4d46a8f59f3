#include "enemies/parallax_movement.h"

#include "enemies/parallax_handler.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace game
{
namespace
{
constexpr float kArrived = 0.001f; // units
} // namespace

GW_COMPONENT(ParallaxMovement)
{
    GW_FIELD(speed).min(0.0f);
    GW_FIELD(ResetStartPos);
    GW_FIELD(target);
    GW_FIELD(parallaxHandler);
}

void ParallaxMovement::start()
{
    parallaxHandler = ParallaxHandler::instance;
}

void ParallaxMovement::update()
{
    if (!parallaxHandler)
    {
        platform::report_fault(*this, "parallaxHandler", "no ParallaxHandler in the scene");
        return;
    }
    platform::Transform& t = transform();
    platform::vec3 p = platform::move_towards(t.local_position(), target,
                                              speed * world().time().delta_time() *
                                                  parallaxHandler->speedMultiplier);
    if (glm::distance(p, target) < kArrived)
        p = ResetStartPos;
    t.set_local_position(p);
}
} // namespace game

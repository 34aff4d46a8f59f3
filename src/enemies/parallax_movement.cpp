#include "enemies/parallax_movement.h"

#include "enemies/parallax_handler.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

#include <algorithm>
#include <cmath>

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
    const float step = speed * world().time().delta_time() * parallaxHandler->speedMultiplier;
    const platform::vec3 at = t.local_position();
    const float left = glm::distance(at, target);
    platform::vec3 p = platform::move_towards(at, target, step);
    if (step >= left || left - step < kArrived)
    {
        // The piece starts the loop again carrying the distance it overshot by, so pieces laid
        // end to end stay end to end at any step length (a clamped arrival leaves a seam).
        const platform::vec3 lap = target - ResetStartPos;
        const float lap_length = glm::length(lap);
        const float over = std::max(step - left, 0.0f);
        p = ResetStartPos;
        if (lap_length > 0)
            p += lap * (std::fmod(over, lap_length) / lap_length);
    }
    t.set_local_position(p);
}
} // namespace game

/*
 * Ends a fire's emission after a fixed burn time. start() schedules StopPaticleSystem by its name,
 * so that string must stay the same as the operation registered here.
 */
#include "damage/body_fire_particle_handler.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/render/particles_system.h"

namespace game
{
GW_COMPONENT(BodyFireParticleHandler)
{
    GW_FIELD(particleSystem).required();
    GW_OP(StopPaticleSystem);
}

void BodyFireParticleHandler::start()
{
    invoke("StopPaticleSystem", kBurnTime);
}

void BodyFireParticleHandler::StopPaticleSystem()
{
    if (!particleSystem)
    {
        platform::report_fault(*this, "particleSystem", "a fire with no emitter to stop");
        return;
    }
    particleSystem->stop();
}
} // namespace game

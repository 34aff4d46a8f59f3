#include "enemies/tire_paticle_position_handler.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/render/particles_system.h"

namespace game
{
GW_COMPONENT(TirePaticlePositionHandler)
{
    GW_FIELD(tireIndex);
    GW_FIELD(targetTransform);
    GW_FIELD(tireParticleSystem);
    GW_FIELD(particleStopped);
    GW_FIELD(startOffset);
    GW_OP(StopTireParticle);
}

void TirePaticlePositionHandler::start()
{
    tireIndex = object().sibling_index();
    if (!tireParticleSystem)
        tireParticleSystem = object().get_component_in_children<platform::ParticleSystem>();
}

void TirePaticlePositionHandler::StopTireParticle()
{
    if (particleStopped)
        return;
    object().detach();
    particleStopped = true;
    if (tireParticleSystem)
        tireParticleSystem->stop();
    world().destroy(object(), 1.0f); // the particles already emitted live out their second
}
} // namespace game

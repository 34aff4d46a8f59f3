/*
 * Pairs a particle effect with a wheel by sibling index and keeps it at its starting offset. start
 * resolves the wheel once and stores the offset; update then places the effect until the wheel
 * reference goes empty. StopTireParticle ends the effect for good: once particleStopped is set,
 * following, toggling and a second stop all return early.
 */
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
    GW_OP(ToggleParticle);
    GW_OP(StopTireParticle);
    GW_CHECK(check_load);
}

// A vehicle built another way would leave the effect without a wheel to follow: refused at load.
void TirePaticlePositionHandler::check_load(platform::RuleFaults& faults) const
{
    if (!find_wheel(object()))
        faults.add("targetTransform", "no wheel " + std::to_string(object().sibling_index()) +
                                          " in the first child of the effects' parent");
}

platform::Object* TirePaticlePositionHandler::find_wheel(const platform::Object& effect)
{
    const platform::Object* container = effect.parent();
    const platform::Object* vehicle = container ? container->parent() : nullptr;
    if (!vehicle || vehicle->child_count() == 0)
        return nullptr;
    const platform::Object* wheels = vehicle->child(0);
    const int index = effect.sibling_index();
    // If the effects' container is itself the first child, the lookup would hand the effect back
    // as its own wheel. The index test means an effect at index 3 needs at least four wheels.
    if (wheels == container || index >= wheels->child_count())
        return nullptr;
    return wheels->child(index);
}

void TirePaticlePositionHandler::start()
{
    if (!tireParticleSystem)
        tireParticleSystem = object().get_component_in_children<platform::ParticleSystem>();
    tireIndex = object().sibling_index();
    targetTransform = find_wheel(object());
    if (!targetTransform)
    {
        platform::report_fault(*this, "targetTransform",
                               "no wheel " + std::to_string(tireIndex) +
                                   " in the first child of the effects' parent");
        return;
    }
    had_wheel_ = true;
    // The offset is in world axes, so it does not turn when the wheel or the vehicle does.
    startOffset = transform().position() - targetTransform->transform().position();
}

void TirePaticlePositionHandler::update()
{
    // An effect that never found a wheel stays where it is; only one that had a wheel and lost it
    // is stopped below.
    if (particleStopped || !had_wheel_)
        return;
    if (!targetTransform)
    {
        StopTireParticle(); // the wheel is gone
        return;
    }
    transform().set_position(targetTransform->transform().position() + startOffset);
}

void TirePaticlePositionHandler::ToggleParticle(bool var)
{
    // A cut-loose effect belongs to a tyre that is gone: a vehicle's later switch leaves it off.
    if (!tireParticleSystem || particleStopped)
        return;
    if (var)
        tireParticleSystem->play();
    else
        tireParticleSystem->stop();
}

void TirePaticlePositionHandler::StopTireParticle()
{
    if (particleStopped)
        return;
    object().detach();
    // From here on ToggleParticle returns early, which is why the system is stopped directly
    // below.
    particleStopped = true;
    if (tireParticleSystem)
        tireParticleSystem->stop();
    world().destroy(object(), 1.0f); // the particles already emitted live out their second
}

void toggle_tire_particles(const std::vector<platform::Ref<TirePaticlePositionHandler>>& effects,
                           bool on)
{
    // A stopped effect is destroyed a second later while its entry may still be in the list, so
    // empty references are skipped.
    for (const platform::Ref<TirePaticlePositionHandler>& effect : effects)
        if (effect)
            effect->ToggleParticle(on);
}
} // namespace game

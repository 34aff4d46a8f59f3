/*
 * Connects the particle simulation to the component life cycle. Waking copies the component's
 * fields into the simulation and may take over spare pools, enabling enters the system in its
 * world's ParticleSystems list, and destroying hands the pools back. ParticleSystems::animate
 * drives the listed systems, and each applies its stop action on the step in which its simulation
 * reports the end.
 */
#include "platform/render/particles_system.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"

#include <algorithm>

namespace platform
{
GW_COMPONENT(ParticleSystem)
{
    GW_FIELD(duration).min(0.001f);
    GW_FIELD(looping);
    GW_FIELD(startLifetime);
    GW_FIELD(startSpeed);
    GW_FIELD(startSize);
    GW_FIELD(startColor);
    GW_FIELD(gravityModifier);
    GW_FIELD(simulationSpace);
    GW_FIELD(maxParticles).min(0);
    GW_FIELD(rateOverTime).min(0);
    GW_FIELD(bursts);
    GW_FIELD(shape);
    GW_FIELD(radius).min(0);
    GW_FIELD(angle).min(0).max(89);
    GW_FIELD(colorOverLifetime);
    GW_FIELD(sizeOverLifetime);
    GW_FIELD(playOnAwake);
    GW_FIELD(stopAction);
    GW_FIELD(additive);
}

void ParticleSystem::awake()
{
    apply_settings();
}

void ParticleSystem::apply_settings()
{
    // The simulation works on its own copy of the settings, so later changes to the fields count
    // only once this runs again.
    sim_.configure(*this, &ParticleSystems::of(world()).spares());
    // Seeded once, so that applying settings again does not restart the random sequence. Setting
    // bit 32 keeps the seed from being zero.
    if (!configured_)
        sim_.seed(world().random().next_u32() | 1ull << 32); // reproducible under --seed
    configured_ = true;
}

void ParticleSystem::on_enable()
{
    ParticleSystems::of(world()).add(*this);
    if (playOnAwake)
        sim_.play();
}

void ParticleSystem::on_disable()
{
    // An inactive effect shows nothing; enabled again it starts afresh.
    sim_.stop();
    sim_.clear();
    if (auto* s = world().find_subsystem<ParticleSystems>())
        s->remove(*this);
}

void ParticleSystem::on_destroy()
{
    if (auto* s = world().find_subsystem<ParticleSystems>())
        sim_.give_storage(s->spares());
}

template <class F> void ParticleSystem::each_system(bool with_children, F&& f)
{
    if (!with_children)
    {
        f(*this);
        return;
    }
    // Vehicles switch their tyre effects on and off every few frames: the list keeps its room.
    // Read by index from where this call's systems start, in case f plays another tree.
    thread_local std::vector<ParticleSystem*> all;
    const size_t first = all.size();
    object().get_components_in_children(all, true);
    const size_t end = all.size();
    for (size_t i = first; i < end; ++i)
        f(*all[i]);
    // Cuts off only what this call appended. If an outer call holds entries 0 to 2, a nested one
    // works from index 3 and leaves those three in place.
    all.resize(first);
}

void ParticleSystem::play(bool with_children)
{
    each_system(with_children, [](ParticleSystem& p) {
        // play may come before awake, when the pools still have no room and nothing could be
        // emitted.
        if (!p.configured_)
            p.apply_settings();
        p.sim_.play();
    });
}

void ParticleSystem::stop(bool with_children)
{
    each_system(with_children, [](ParticleSystem& p) { p.sim_.stop(); });
}

void ParticleSystem::clear(bool with_children)
{
    each_system(with_children, [](ParticleSystem& p) { p.sim_.clear(); });
}

void ParticleSystem::advance(float dt)
{
    if (!sim_.simulate(dt, transform().local_to_world()))
        return;
    switch (stopAction)
    {
    case StopAction::Destroy:
        world().destroy(object());
        break;
    case StopAction::Deactivate:
        object().set_active(false);
        break;
    case StopAction::None:
        break;
    }
}

void ParticleSystems::remove(ParticleSystem& p)
{
    if (!iterating_)
    {
        std::erase(systems_, &p);
        return;
    }
    // During animate the entry is blanked and not erased: erasing would shift later systems down
    // by one and the loop would skip one. This matters because a stop action can disable the very
    // system being advanced.
    std::replace(systems_.begin(), systems_.end(), &p, static_cast<ParticleSystem*>(nullptr));
    holes_ = true;
}

void ParticleSystems::animate(float dt)
{
    iterating_ = true;
    // Goes by index and reads size() anew each turn, since advance may change the list. Blanked
    // entries are skipped here and erased after the loop.
    for (size_t i = 0; i < systems_.size(); ++i)
        if (ParticleSystem* p = systems_[i])
            p->advance(dt);
    iterating_ = false;
    if (holes_)
        std::erase(systems_, nullptr);
    holes_ = false;
}
} // namespace platform

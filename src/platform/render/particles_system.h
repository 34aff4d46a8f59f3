// The particle system component: its fields are the simulation's settings, read from data. It
// plays when enabled (if playOnAwake), advances in the frame's animation step, and applies its
// stop action once it has stopped and its last particle has died. The renderer draws
// billboards() of every system that is_drawn().
#pragma once

#include "platform/core/component.h"
#include "platform/core/world.h"
#include "platform/render/particles.h"

#include <span>
#include <vector>

namespace platform
{
class ParticleSystem final : public Component, public ParticleSettings
{
public:
    GW_ENUM(StopAction, None, Destroy, Deactivate)
    bool playOnAwake = true;
    StopAction stopAction = StopAction::None;
    bool additive = false; // drawn adding light (sparks, flames) rather than blended (smoke)

    // Like the engine we stand in for, play and stop reach the systems below this one too.
    void play(bool with_children = true);
    void stop(bool with_children = true); // no new particles; live ones finish
    void clear(bool with_children = true);
    bool is_playing() const { return sim_.is_playing(); }
    bool is_alive() const { return sim_.is_alive(); }
    int particle_count() const { return sim_.particle_count(); }
    // Takes changed settings fields into the running simulation.
    void apply_settings();

    std::span<const ParticleBillboard> billboards() const { return sim_.billboards(); }
    bool is_drawn() const { return is_active_and_enabled() && sim_.particle_count() > 0; }

    void advance(float delta_time); // the animation step; the system calls it

private:
    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    template <class F> void each_system(bool with_children, F&& f);

    ParticleSimulation sim_;
    bool configured_ = false;
};

// Every enabled, active particle system of a world, advanced in step 6 of the frame.
class ParticleSystems final : public Subsystem
{
public:
    explicit ParticleSystems(World&) {}
    static ParticleSystems& of(World& w) { return w.subsystem<ParticleSystems>(); }
    void add(ParticleSystem& p) { systems_.push_back(&p); }
    void remove(ParticleSystem& p);
    // The enabled, active systems (some may have no live particles).
    const std::vector<ParticleSystem*>& systems() const { return systems_; }
    // The pools of destroyed systems: effects come and go with every shot and hit.
    ParticleSimulation::StorageSpares& spares() { return spares_; }

    void animate(float delta_time) override;

private:
    std::vector<ParticleSystem*> systems_; // no nulls outside animate()
    ParticleSimulation::StorageSpares spares_;
    bool iterating_ = false;
    bool holes_ = false;
};
} // namespace platform

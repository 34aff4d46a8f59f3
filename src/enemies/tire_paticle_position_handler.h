// TirePaticlePositionHandler: the tyre particle effect of one wheel. It follows its wheel at the
// offset it started with, is switched on and off by its vehicle, and is cut loose and removed when
// its tyre is destroyed or its wheel is gone.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

#include <span>
#include <string>
#include <vector>

namespace platform
{
class ParticleSystem;
}

namespace game
{
class TirePaticlePositionHandler final : public platform::Component
{
public:
    int tireIndex = 0; // the effect's place among its siblings: the wheel's among the wheels
    platform::Ref<platform::Object> targetTransform;
    platform::Ref<platform::ParticleSystem> tireParticleSystem;
    bool particleStopped = false;
    platform::vec3 startOffset{0, 0, 0}; // world offset from the wheel, kept while following

    void ToggleParticle(bool var);
    // Detaches the effect, stops it and removes it a second later; once only.
    void StopTireParticle();

    // The wheel an effect under `effect`'s parent follows: the effects sit in wheel order under
    // one container, and the first child of that container's parent holds the wheels in the same
    // order. None when the vehicle is not built that way.
    static platform::Object* find_wheel(const platform::Object& effect);
    void check_load(platform::RuleFaults& faults) const;

private:
    void start() override;
    void update() override;
    bool had_wheel_ = false; // a wheel that later vanishes stops the effect
};

// Each vehicle switches all its tyre effects at once, in list order.
void toggle_tire_particles(const std::vector<platform::Ref<TirePaticlePositionHandler>>& effects,
                           bool on);
} // namespace game

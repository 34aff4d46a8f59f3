// TirePaticlePositionHandler: a tyre particle effect. Cutting it loose when its tyre is destroyed
// works; following its wheel comes with the wheels.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform
{
class ParticleSystem;
}

namespace game
{
class TirePaticlePositionHandler final : public platform::Component
{
public:
    int tireIndex = 0;
    platform::Ref<platform::Object> targetTransform;
    platform::Ref<platform::ParticleSystem> tireParticleSystem;
    bool particleStopped = false;
    platform::vec3 startOffset{0, 0, 0};

    // Detaches the effect, stops it and removes it a second later; once only.
    void StopTireParticle();

private:
    void start() override;
};
} // namespace game

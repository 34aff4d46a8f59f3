// BodyFireParticleHandler: a fire emitter on a burning body stops emitting on its own a moment
// after it appears; its flames live out their life and the effect's own settings remove it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace platform
{
class ParticleSystem;
}

namespace game
{
class BodyFireParticleHandler final : public platform::Component
{
public:
    platform::Ref<platform::ParticleSystem> particleSystem;

    void StopPaticleSystem();

    // Seconds of game time the fire burns; one value for every fire of the game.
    static constexpr float kBurnTime = 1.5f;

private:
    void start() override;
};
} // namespace game

// DamageParticleRefs: the floating damage number. A copy shows its value and removes itself a
// second of game time after it appears; the label's motion is the template's own animation.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace platform
{
class Text;
}

namespace game
{
class DamageParticleRefs final : public platform::Component
{
public:
    platform::Ref<platform::Text> animatedText;

    void SetTextValue(int value);

    static constexpr float kLifetime = 1; // seconds of game time on screen

private:
    void start() override;
};
} // namespace game

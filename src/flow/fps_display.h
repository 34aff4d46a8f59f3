// FPSDisplay: a frame-rate label for development, on the smoothed scaled frame time (so it reads
// high in slow motion and "(inf fps)" after a long pause). Shown in debug builds, with --dev and
// when the settings panel asks for it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform
{
class Text;
}

namespace game
{
class FPSDisplay final : public platform::Component
{
public:
    float deltaTime = 0; // smoothed frame time, seconds
    platform::Ref<platform::Text> text;

private:
    void start() override;
    void update() override;
};
} // namespace game

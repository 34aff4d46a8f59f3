#include "flow/fps_display.h"

#include "flow/settings_panel.h"
#include "platform/app/runner.h"
#include "platform/core/format.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/ui/graphic.h"

namespace game
{
GW_COMPONENT(FPSDisplay)
{
    GW_FIELD(deltaTime);
    GW_FIELD(text).required();
}

namespace
{
constexpr float kSmoothing = 0.1f; // of the way to this frame's time, each frame
} // namespace

void FPSDisplay::start()
{
    if (!SettingsPanel::fps_shown(world().services()))
        object().set_active(false);
}

void FPSDisplay::update()
{
    deltaTime += (world().time().delta_time() - deltaTime) * kSmoothing;
    // The rate is rounded as a float: during a pause it grows past every integer to infinity.
    if (text)
    {
        const std::string label = platform::format_fps(1.0f / deltaTime);
        if (text->text != label)
            text->text = label;
    }
}
} // namespace game

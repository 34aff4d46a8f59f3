/*
 * Runs each engine room's own registration and then adds WindowLimits, which belongs to this room,
 * so a single call makes all of these types known to the registry.
 */
#include "platform/app/platform_types.h"

#include "platform/anim/anim_types.h"
#include "platform/app/window.h"
#include "platform/audio/audio_types.h"
#include "platform/core/registry.h"
#include "platform/physics/physics_types.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"

namespace platform
{
void register_platform_types()
{
    register_physics_types();
    register_render_types();
    register_anim_types();
    register_ui_types();
    register_audio_types();
    GW_REGISTER(WindowLimits);
}
} // namespace platform

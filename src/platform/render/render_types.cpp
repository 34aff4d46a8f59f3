/*
 * Puts the burst record and five component types into the registry, one line for each; another
 * render type has to be added to this same list.
 */
#include "platform/render/render_types.h"

#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/particles_system.h"

namespace platform
{
void register_render_types()
{
    GW_REGISTER(ParticleBurst);
    GW_REGISTER(Camera);
    GW_REGISTER(Light);
    GW_REGISTER(LineRenderer);
    GW_REGISTER(MeshRenderer);
    GW_REGISTER(ParticleSystem);
}
} // namespace platform

/*
 * Turns a camera component and the current screen size into a CameraPose, which both screen
 * conversions use. The pose is built afresh on each call, so changes to the transform, fields or
 * screen size show up at once.
 */
#include "platform/render/camera.h"

#include "platform/core/registry.h"
#include "platform/core/screen.h"
#include "platform/core/services.h"
#include "platform/core/world.h"

namespace platform
{
GW_COMPONENT(Camera)
{
    GW_FIELD(fieldOfView).min(1).max(179);
    GW_FIELD(nearClipPlane).min(0.001f);
    GW_FIELD(farClipPlane).min(0.01f);
    GW_FIELD(backgroundColor);
    GW_FIELD(horizonColor);
    GW_FIELD(fog);
    GW_FIELD(fogStart);
    GW_FIELD(fogEnd);
}

vec2 screen_size(const World& world)
{
    const Screen& screen = world.services().screen();
    return {float(screen.width), float(screen.height)};
}

// Returns the first match in the order the world lists cameras, or null when none has the tag, so
// callers must check.
Camera* Camera::main(World& world)
{
    thread_local std::vector<Camera*> cams; // asked several times a frame: keeps its room
    cams.clear();
    world.find_objects_of_type(cams);
    for (Camera* c : cams)
        if (c->object().compare_tag("MainCamera"))
            return c;
    return nullptr;
}

CameraPose Camera::pose() const
{
    CameraPose p;
    p.position = transform().position();
    p.rotation = transform().rotation();
    p.fov_degrees = fieldOfView;
    p.near_plane = nearClipPlane;
    // The field minimums do not keep far beyond near, so it is enforced here: near 5 and far 1
    // give a far plane of 5.01. The field itself stays unchanged.
    p.far_plane = std::max(farClipPlane, nearClipPlane + 0.01f);
    p.screen = screen_size(world());
    return p;
}

vec3 Camera::world_to_screen_point(vec3 world) const
{
    return platform::world_to_screen(pose(), world);
}

ScreenRay Camera::screen_point_to_ray(vec2 pixel) const
{
    return platform::screen_point_to_ray(pose(), pixel);
}
} // namespace platform

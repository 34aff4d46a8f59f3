/*
 * Registers the light's fields, with minimums for intensity and shadow distance, and takes its
 * direction from the object's transform.
 */
#include "platform/render/light.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace platform
{
GW_COMPONENT(Light)
{
    GW_FIELD(color);
    GW_FIELD(intensity).min(0);
    GW_FIELD(shadows);
    GW_FIELD(shadowDistance).min(1);
    GW_FIELD(ambientColor);
}

vec3 Light::direction() const
{
    return transform().forward();
}
} // namespace platform

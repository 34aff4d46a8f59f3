/*
 * Registers the line's fields and gives index access to its points that tolerates indices out of
 * range.
 */
#include "platform/render/line_renderer.h"

#include "platform/core/registry.h"

namespace platform
{
GW_COMPONENT(LineRenderer)
{
    GW_FIELD(positions);
    GW_FIELD(useWorldSpace);
    GW_FIELD(startWidth).min(0);
    GW_FIELD(endWidth).min(0);
    GW_FIELD(startColor);
    GW_FIELD(endColor);
    GW_FIELD(additive);
}

void LineRenderer::set_position(int index, vec3 p)
{
    if (index < 0)
        return;
    // Setting index 4 on the default two points makes five, with 2 and 3 at zero.
    if (size_t(index) >= positions.size())
        positions.resize(size_t(index) + 1, vec3(0));
    positions[size_t(index)] = p;
}

vec3 LineRenderer::get_position(int index) const
{
    return index >= 0 && size_t(index) < positions.size() ? positions[size_t(index)] : vec3(0);
}
} // namespace platform

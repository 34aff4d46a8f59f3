// Two-point lines (the ice beam): a camera-facing ribbon between two points, widths and colours
// at each end, glowing (additive) or plain.
#pragma once

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

#include <vector>

namespace platform
{
class LineRenderer final : public Component
{
public:
    std::vector<vec3> positions{vec3(0), vec3(0, 0, 1)};
    bool useWorldSpace = true; // false: the points are in this object's local space
    float startWidth = 0.2f;
    float endWidth = 0.2f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    bool additive = true;

    int position_count() const { return int(positions.size()); }
    void set_position(int index, vec3 p); // grows the list when needed
    vec3 get_position(int index) const;   // zero past the end
};
} // namespace platform

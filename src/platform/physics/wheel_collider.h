// Wheels: a suspension ray down the object's up axis from `center`; the wheel rests where the ray
// meets the ground, or hangs at full suspension travel. Wheels do not collide themselves.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform
{
class WheelCollider final : public Component
{
public:
    vec3 center{0, 0, 0};
    float radius = 0.5f;
    float suspensionDistance = 0.3f;

    void get_world_pose(vec3& position, quat& rotation) const;
    bool is_grounded() const;
};
} // namespace platform

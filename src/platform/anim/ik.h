// Pose-rig maths: a two-bone limb bent to reach a point, and an aim towards a point. Pure
// functions on world positions and rotations; the reach rig component applies them.
#pragma once

#include "platform/core/math.h"

namespace platform
{
struct TwoBoneSolution
{
    quat upper{1, 0, 0, 0}; // world-space rotation to apply to the upper bone first
    quat lower{1, 0, 0, 0}; // then this one to the lower bone (after the upper one has moved it)
    vec3 mid{0};            // where the joint ends up
    vec3 tip{0};            // where the end of the limb ends up
    bool reached = false;   // false when the target is out of reach (the limb points at it)
};

// root, mid, tip: the limb's joints now (shoulder, elbow, hand). hint: a point the joint should
// bend towards; when it gives no direction the limb keeps its present bend plane.
TwoBoneSolution solve_two_bone(vec3 root, vec3 mid, vec3 tip, vec3 target, vec3 hint);

// The shortest rotation taking direction `from` onto `to` (both non-zero).
quat rotation_between(vec3 from, vec3 to);

// Rotation that points `axis` (in the object's own frame) from `position` at `target`, keeping the
// object's up as close to `up` as possible, blended from `current` by weight 0..1. A target on the
// position leaves `current`.
quat aim_rotation(vec3 position, quat current, vec3 target, vec3 axis = kForward, vec3 up = kUp,
                  float weight = 1);
} // namespace platform

#include "platform/anim/ik.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>

namespace platform
{
namespace
{
constexpr float kTiny = 1e-6f;

vec3 any_perpendicular(vec3 v)
{
    vec3 other = std::fabs(v.y) < 0.9f ? kUp : kRight;
    return glm::normalize(glm::cross(v, other));
}

// The part of v at right angles to the unit vector axis, normalised; zero when there is none.
vec3 perpendicular_part(vec3 v, vec3 axis)
{
    vec3 p = v - axis * glm::dot(v, axis);
    float len = glm::length(p);
    return len > kTiny ? p / len : vec3(0);
}
} // namespace

quat rotation_between(vec3 from, vec3 to)
{
    vec3 a = glm::normalize(from);
    vec3 b = glm::normalize(to);
    float d = glm::dot(a, b);
    if (d > 1 - kTiny)
        return quat(1, 0, 0, 0);
    if (d < -1 + kTiny)
        return glm::angleAxis(glm::pi<float>(), any_perpendicular(a));
    return glm::normalize(glm::rotation(a, b));
}

TwoBoneSolution solve_two_bone(vec3 root, vec3 mid, vec3 tip, vec3 target, vec3 hint)
{
    TwoBoneSolution s;
    float upper_len = glm::length(mid - root);
    float lower_len = glm::length(tip - mid);
    vec3 to_target = target - root;
    float dist = glm::length(to_target);
    if (upper_len < kTiny || lower_len < kTiny)
    {
        s.mid = mid;
        s.tip = tip;
        return s;
    }
    vec3 dir = dist > kTiny ? to_target / dist : glm::normalize(tip - root + vec3(kTiny));

    float max_reach = upper_len + lower_len;
    float min_reach = std::fabs(upper_len - lower_len);
    s.reached = dist <= max_reach + 1e-4f && dist >= min_reach - 1e-4f;
    float d = std::clamp(dist, min_reach, max_reach);

    // The joint bends away from the root-target line, towards the hint, else as it bends now.
    vec3 bend = perpendicular_part(hint - root, dir);
    if (bend == vec3(0))
        bend = perpendicular_part(mid - root, dir);
    if (bend == vec3(0))
        bend = any_perpendicular(dir);

    float cos_a = (upper_len * upper_len + d * d - lower_len * lower_len) / (2 * upper_len * d);
    cos_a = std::clamp(cos_a, -1.0f, 1.0f);
    float sin_a = std::sqrt(1 - cos_a * cos_a);
    s.mid = root + upper_len * (cos_a * dir + sin_a * bend);
    s.tip = root + d * dir;

    s.upper = rotation_between(mid - root, s.mid - root);
    s.lower = rotation_between(s.upper * (tip - mid), s.tip - s.mid);
    return s;
}

quat aim_rotation(vec3 position, quat current, vec3 target, vec3 axis, vec3 up, float weight)
{
    vec3 to = target - position;
    if (glm::length(to) < kTiny)
        return current;
    // look_rotation points +z; an object aiming along another axis first turns that axis onto +z.
    quat aimed = look_rotation(to, up) * rotation_between(axis, kForward);
    return slerp(current, aimed, weight);
}
} // namespace platform

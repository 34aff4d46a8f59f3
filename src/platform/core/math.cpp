/*
 * Builds, blends and takes apart rotations, and steps or scales plain values. Callers work in
 * degrees; kDeg turns them into radians on the way in and back by division on the way out.
 */
#include "platform/core/math.h"

#include <cmath>

namespace platform
{
namespace
{
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
}

quat angle_axis(float degrees, vec3 axis)
{
    // The axis may have any length but zero, which cannot be normalized.
    return glm::angleAxis(degrees * kDeg, glm::normalize(axis));
}

quat euler(vec3 d)
{
    // Extrinsic z, x, y: q = yaw * pitch * roll.
    return angle_axis(d.y, kUp) * angle_axis(d.x, kRight) * angle_axis(d.z, kForward);
}

float wrap_degrees(float a)
{
    // fmod keeps the sign of its input: -450 gives -90, and the next step makes it 270.
    a = std::fmod(a, 360.0f);
    if (a < 0)
        a += 360.0f;
    if (a >= 360.0f) // -1e-6 + 360 rounds to 360
        a = 0;
    return a;
}

vec3 euler_angles(quat q)
{
    glm::mat3 m = glm::mat3_cast(glm::normalize(q)); // m[column][row]
    auto at = [&](int row, int col) { return m[col][row]; };
    float sx = -at(1, 2);
    // Rounding can push the sine just past 1, where asin gives NaN.
    sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
    // asin stays within -90..90, so other pitches come back as an equal rotation in different
    // numbers: (120, 0, 0) returns as about (60, 180, 180).
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999999f)
    {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    }
    else
    {
        // Gimbal lock: roll folds into yaw.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return {wrap_degrees(x / kDeg), wrap_degrees(y / kDeg), wrap_degrees(z / kDeg)};
}

quat look_rotation(vec3 forward, vec3 up)
{
    float len = glm::length(forward);
    if (len < 1e-7f)
        return quat(1, 0, 0, 0);
    vec3 z = forward / len;
    vec3 x = glm::cross(up, z);
    // A zero up vector lands here too; the replacement axis is picked so that it is not close to
    // forward.
    if (glm::length(x) < 1e-7f)
        x = glm::cross(std::fabs(z.y) < 0.9f ? kUp : kRight, z); // up parallel to forward
    x = glm::normalize(x);
    vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

vec3 move_towards(vec3 current, vec3 target, float max_delta)
{
    vec3 d = target - current;
    float dist = glm::length(d);
    // Returning the target itself avoids overshoot, and the zero test guards the division below
    // when max_delta is negative.
    if (dist <= max_delta || dist == 0)
        return target;
    return current + d / dist * max_delta;
}

float move_towards(float current, float target, float max_delta)
{
    if (std::fabs(target - current) <= max_delta)
        return target;
    return current + (target > current ? max_delta : -max_delta);
}

quat slerp(quat a, quat b, float t)
{
    // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
    if (glm::dot(a, b) < 0)
        b = -b;
    return glm::normalize(glm::slerp(a, b, clamp01(t)));
}

quat lerp(quat a, quat b, float t)
{
    t = clamp01(t);
    if (glm::dot(a, b) < 0)
        b = -b;
    quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
           a.z + (b.z - a.z) * t);
    // A straight blend of two unit quaternions comes out shorter than 1, so it needs its length
    // back.
    return glm::normalize(r);
}

float angle_between(quat a, quat b)
{
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = d > 1 ? 1 : d;
    // The dot product is the cosine of half the angle: 0.7071 gives 45, doubled to 90.
    return 2.0f * std::acos(d) / kDeg;
}

float inverse_lerp(float a, float b, float v)
{
    if (a == b)
        return 0;
    // Also works with a above b: from 10 to 0, 7.5 gives -2.5 / -10 = 0.25.
    return clamp01((v - a) / (b - a));
}
} // namespace platform

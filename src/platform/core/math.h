// Vector and rotation helpers in the game's conventions: left-handed, y up, forward +z, angles in
// degrees. Euler angles compose as roll about z, then pitch about x, then yaw about y (extrinsic).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform
{
using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

inline constexpr vec3 kRight{1, 0, 0};
inline constexpr vec3 kUp{0, 1, 0};
inline constexpr vec3 kForward{0, 0, 1};

quat euler(vec3 degrees);
inline quat euler(float x, float y, float z)
{
    return euler(vec3(x, y, z));
}
vec3 euler_angles(quat q);   // each angle in [0, 360)
float wrap_degrees(float a); // into [0, 360)
quat angle_axis(float degrees, vec3 axis);
// Forward (+z) along `forward`, up as close to `up` as possible. A zero forward gives identity.
quat look_rotation(vec3 forward, vec3 up = kUp);

inline float clamp01(float t)
{
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}
inline float lerp(float a, float b, float t)
{
    return a + (b - a) * clamp01(t);
}
inline vec3 lerp(vec3 a, vec3 b, float t)
{
    return a + (b - a) * clamp01(t);
}
inline float lerp_unclamped(float a, float b, float t)
{
    return a + (b - a) * t;
}
vec3 move_towards(vec3 current, vec3 target, float max_delta);
float move_towards(float current, float target, float max_delta);
quat slerp(quat a, quat b, float t); // t clamped to [0, 1], shortest arc
quat lerp(quat a, quat b, float t);  // normalised, t clamped, shortest arc
float angle_between(quat a, quat b); // degrees
float inverse_lerp(float a, float b, float v);
} // namespace platform

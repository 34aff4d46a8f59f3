// Transforms: local pose of an object relative to its parent, and the world pose derived from the
// chain of parents. Left-handed, y up, forward +z, degrees at the API.
#pragma once

#include "platform/core/math.h"

#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>

namespace platform
{
class Object;

class Transform
{
public:
    explicit Transform(Object& owner) : owner_(&owner) {}

    vec3 local_position() const { return local_position_; }
    quat local_rotation() const { return local_rotation_; }
    vec3 local_scale() const { return local_scale_; }
    void set_local_position(vec3 p);
    void set_local_rotation(quat q);
    void set_local_scale(vec3 s);
    vec3 local_euler_angles() const { return platform::euler_angles(local_rotation_); }
    void set_local_euler_angles(vec3 d) { set_local_rotation(euler(d)); }

    vec3 position() const;
    quat rotation() const;
    vec3 lossy_scale() const;
    void set_position(vec3 p);
    void set_rotation(quat q);
    void set_position_and_rotation(vec3 p, quat q);
    vec3 euler_angles() const { return platform::euler_angles(rotation()); }
    void set_euler_angles(vec3 d) { set_rotation(euler(d)); }

    vec3 forward() const { return rotation() * kForward; }
    vec3 right() const { return rotation() * kRight; }
    vec3 up() const { return rotation() * kUp; }

    void look_at(vec3 point, vec3 up = kUp);
    void rotate(vec3 axis, float degrees, bool world_space = false);
    void rotate(vec3 euler_degrees, bool world_space = false);
    void translate(vec3 delta, bool world_space = true);

    glm::mat4 local_matrix() const;
    glm::mat4 local_to_world() const;
    glm::mat4 world_to_local() const;
    vec3 transform_point(vec3 p) const;
    vec3 inverse_transform_point(vec3 p) const;
    vec3 transform_direction(vec3 d) const { return rotation() * d; }
    vec3 inverse_transform_direction(vec3 d) const { return glm::inverse(rotation()) * d; }

    // Bumped whenever this pose or an ancestor's changes; physics and rendering compare it.
    uint64_t version() const;
    // Ticks on every pose write anywhere; equal readings mean no transform changed in between.
    static uint64_t pose_clock();
    Object& object() const { return *owner_; }
    // The local pose as it lies in memory (position, rotation, scale side by side), for the state
    // hash to read in one piece.
    const void* local_pose_bytes() const { return &local_position_; }
    static constexpr size_t local_pose_size = sizeof(vec3) + sizeof(quat) + sizeof(vec3);

private:
    void touched();

    Object* owner_;
    vec3 local_position_{0, 0, 0};
    quat local_rotation_{1, 0, 0, 0};
    vec3 local_scale_{1, 1, 1};
    uint64_t version_ = 1;
    // The last world matrix and the chain's version it was made at: physics, the wheels and aiming
    // ask for the same poses many times a frame, and a chain that has not moved gives the same
    // bits.
    mutable glm::mat4 world_{1};
    mutable uint64_t world_version_ = 0;
    friend class Object;
    friend class World;
    friend struct TransformLayout;
};

struct TransformLayout
{
    static_assert(offsetof(Transform, local_rotation_) ==
                          offsetof(Transform, local_position_) + sizeof(vec3) &&
                      offsetof(Transform, local_scale_) ==
                          offsetof(Transform, local_rotation_) + sizeof(quat),
                  "the local pose lies in one piece");
};
} // namespace platform

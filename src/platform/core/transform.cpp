/*
 * Keeps each object's pose relative to its parent and works out world poses by walking up the
 * parents on demand. Every setter ends in a local write, which stamps the transform from a shared
 * clock and reports live objects to the world. World setters first convert their value into the
 * parent's space. The world matrix is cached and rebuilt only when the newest stamp in the chain
 * differs.
 */
#include "platform/core/transform.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform
{
namespace
{
uint64_t g_pose_clock = 1; // one clock for every transform, so versions compare across a chain
}

void Transform::touched()
{
    // Stamped even for dormant objects, so their cached matrices expire too.
    version_ = ++g_pose_clock;
    // Objects being built join the scene whole: whoever keeps poses reads them then.
    if (!owner_->pose_logged_ && owner_->live_)
        owner_->world_->pose_written(*owner_);
}

uint64_t Transform::pose_clock()
{
    return g_pose_clock;
}

uint64_t Transform::version() const
{
    // The newest stamp wins: with the parent at 7 and the child at 5 this gives 7, and a later
    // write to either exceeds both.
    uint64_t v = version_;
    for (const Object* p = owner_->parent(); p; p = p->parent())
        v = std::max(v, p->transform().version_);
    return v;
}

void Transform::set_local_position(vec3 p)
{
    local_position_ = p;
    touched();
}

void Transform::set_local_rotation(quat q)
{
    // Kept at unit length, since the matrix conversion expects a pure rotation.
    local_rotation_ = glm::normalize(q);
    touched();
}

void Transform::set_local_scale(vec3 s)
{
    local_scale_ = s;
    touched();
}

glm::mat4 Transform::local_matrix() const
{
    glm::mat4 m = glm::translate(glm::mat4(1), local_position_) * glm::mat4_cast(local_rotation_);
    return glm::scale(m, local_scale_);
}

glm::mat4 Transform::local_to_world() const
{
    // Stamps start at 1 and the cached one at 0, so the first call must build the matrix.
    const uint64_t v = version();
    if (v == world_version_)
        return world_;
    // Multiplied from this transform up, as always: a cached matrix equals a fresh one bit for bit.
    glm::mat4 m = local_matrix();
    for (const Object* p = owner_->parent(); p; p = p->parent())
        m = p->transform().local_matrix() * m;
    world_ = m;
    world_version_ = v;
    return m;
}

glm::mat4 Transform::world_to_local() const
{
    // Needs nonzero scale on each axis up the chain, or the matrix has no inverse.
    return glm::inverse(local_to_world());
}

vec3 Transform::position() const
{
    const Object* p = owner_->parent();
    if (!p)
        return local_position_;
    return p->transform().transform_point(local_position_);
}

quat Transform::rotation() const
{
    quat q = local_rotation_;
    for (const Object* p = owner_->parent(); p; p = p->parent())
        q = p->transform().local_rotation_ * q;
    return q;
}

vec3 Transform::lossy_scale() const
{
    // Ignores rotations between levels: a parent scaled (2,1,1) gives x = 2 even to a child turned
    // 90 degrees about z.
    vec3 s = local_scale_;
    for (const Object* p = owner_->parent(); p; p = p->parent())
        s *= p->transform().local_scale_;
    return s;
}

vec3 Transform::transform_point(vec3 p) const
{
    return vec3(local_to_world() * glm::vec4(p, 1));
}

vec3 Transform::inverse_transform_point(vec3 p) const
{
    return vec3(world_to_local() * glm::vec4(p, 1));
}

void Transform::set_position(vec3 p)
{
    const Object* parent = owner_->parent();
    set_local_position(parent ? parent->transform().inverse_transform_point(p) : p);
}

void Transform::set_rotation(quat q)
{
    const Object* parent = owner_->parent();
    set_local_rotation(parent ? glm::inverse(parent->transform().rotation()) * q : q);
}

void Transform::set_position_and_rotation(vec3 p, quat q)
{
    set_position(p);
    set_rotation(q);
}

void Transform::look_at(vec3 point, vec3 up)
{
    vec3 d = point - position();
    // Too close to give a direction, so the rotation stays.
    if (glm::length(d) < 1e-7f)
        return;
    set_rotation(look_rotation(d, up));
}

void Transform::rotate(vec3 axis, float degrees, bool world_space)
{
    quat r = angle_axis(degrees, axis);
    // Multiplying on the left turns about world axes, on the right about the object's own.
    if (world_space)
        set_rotation(r * rotation());
    else
        set_local_rotation(local_rotation_ * r);
}

void Transform::rotate(vec3 e, bool world_space)
{
    quat r = euler(e);
    if (world_space)
        set_rotation(r * rotation());
    else
        set_local_rotation(local_rotation_ * r);
}

void Transform::translate(vec3 delta, bool world_space)
{
    if (world_space)
        set_position(position() + delta);
    else
        set_position(position() + rotation() * delta);
}
} // namespace platform

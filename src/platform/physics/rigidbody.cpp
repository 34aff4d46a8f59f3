/*
 * Connects the Rigidbody component to the physics subsystem. Enabling registers it there, and
 * velocity, force and sleep calls first ask built_body for an id, then pass it to the
 * PhysicsWorld. Without an id, reads return a fallback and pushes are dropped. Move targets take
 * another path: they are only stored here.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace platform
{
GW_COMPONENT(Rigidbody)
{
    GW_FIELD(mass).min(0.0000001f);
    GW_FIELD(drag).min(0.0f);
    GW_FIELD(angularDrag).min(0.0f);
    GW_FIELD(useGravity);
    GW_FIELD(isKinematic);
    GW_FIELD(constraints).min(0).max(kFreezeAll);
    reg.state_hash<&Rigidbody::hash_state>();
}

void Rigidbody::on_enable()
{
    world().subsystem<Physics>().add(*this);
}

void Rigidbody::on_disable()
{
    if (Physics* p = world().find_subsystem<Physics>())
        p->remove(*this);
}

// Testing entry_ first means a component outside physics gets 0 without a subsystem look-up.
// Callers must treat 0 as no body and not pass it on.
BodyId Rigidbody::built_body() const
{
    Physics* p = entry_ ? world().find_subsystem<Physics>() : nullptr;
    return p ? p->body_id(*this) : 0;
}

namespace
{
PhysicsWorld& bullet_of(const Rigidbody& rb)
{
    return rb.world().subsystem<Physics>().bullet();
}
} // namespace

void Rigidbody::hash_state(StateHasher& h) const
{
    Physics::hash_body(*this, h);
}

vec3 Rigidbody::velocity() const
{
    BodyId id = built_body();
    return id ? bullet_of(*this).velocity(id) : vec3(0);
}

vec3 Rigidbody::angular_velocity() const
{
    BodyId id = built_body();
    return id ? bullet_of(*this).angular_velocity(id) : vec3(0);
}

// With no body the value is lost, not kept for later: velocity is not a field of this component.
void Rigidbody::set_velocity(vec3 v)
{
    if (BodyId id = built_body())
        bullet_of(*this).set_velocity(id, v);
}

void Rigidbody::set_angular_velocity(vec3 w)
{
    if (BodyId id = built_body())
        bullet_of(*this).set_angular_velocity(id, w);
}

// Stored before the body is looked up, so the limit is remembered even when there is no body to
// receive it.
void Rigidbody::set_max_angular_velocity(float rad_per_s)
{
    max_angular_velocity_ = rad_per_s;
    if (BodyId id = built_body())
        bullet_of(*this).set_max_angular_velocity(id, rad_per_s);
}

void Rigidbody::add_force(vec3 force, ForceMode mode)
{
    if (BodyId id = built_body())
        bullet_of(*this).add_force(id, force, mode);
}

void Rigidbody::add_torque(vec3 torque, ForceMode mode)
{
    if (BodyId id = built_body())
        bullet_of(*this).add_torque(id, torque, mode);
}

void Rigidbody::add_explosion_force(float force, vec3 position, float radius,
                                    float upwards_modifier, ForceMode mode)
{
    if (BodyId id = built_body())
        bullet_of(*this).add_explosion_force(id, force, position, radius, upwards_modifier, mode);
}

// Touches neither the transform nor the body. A second call while a target is still stored
// replaces it, so the targets do not add up.
void Rigidbody::move_position(vec3 position)
{
    move_position_ = position;
}
void Rigidbody::move_rotation(quat rotation)
{
    move_rotation_ = glm::normalize(rotation);
}

vec3 Rigidbody::world_center_of_mass() const
{
    BodyId id = built_body();
    return id ? bullet_of(*this).center_of_mass(id) : transform().position();
}

bool Rigidbody::is_sleeping() const
{
    BodyId id = built_body();
    return id && bullet_of(*this).sleeping(id);
}

void Rigidbody::wake_up()
{
    if (BodyId id = built_body())
        bullet_of(*this).wake(id);
}
} // namespace platform

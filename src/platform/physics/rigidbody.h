// Rigid bodies: the simulated (or kinematic) body of an object and the colliders below it.
// Fields may be written directly; the physics subsystem applies changes before the next step.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

#include <optional>

namespace platform
{
struct BodyEntry; // the physics subsystem's record of a body in the world
class StateHasher;

class Rigidbody final : public Component
{
public:
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = kFreezeNone; // RigidbodyConstraints bits

    vec3 velocity() const;
    vec3 angular_velocity() const; // rad/s, world axes
    void set_velocity(vec3 v);
    void set_angular_velocity(vec3 w);
    void set_kinematic(bool kinematic) { isKinematic = kinematic; }
    void set_use_gravity(bool use) { useGravity = use; }
    void set_constraints(uint32_t c) { constraints = static_cast<int>(c); }
    uint32_t get_constraints() const { return static_cast<uint32_t>(constraints); }
    void set_max_angular_velocity(float rad_per_s);

    // Pushes in world axes; see ForceMode.
    void add_force(vec3 force, ForceMode mode = ForceMode::Force);
    void add_torque(vec3 torque, ForceMode mode = ForceMode::Force);
    void add_explosion_force(float force, vec3 position, float radius, float upwards_modifier = 0,
                             ForceMode mode = ForceMode::Force);
    // Kinematic: glides there during the next step, pushing what is in the way. Dynamic: moves
    // there at the next step, velocities kept.
    void move_position(vec3 position);
    void move_rotation(quat rotation);
    vec3 world_center_of_mass() const;
    bool is_sleeping() const;
    void wake_up();
    bool in_physics() const { return entry_ != nullptr; }
    // The velocities the simulation holds, for the state hash; syncs nothing.
    void hash_state(StateHasher& h) const;

private:
    friend class Physics;
    void on_enable() override;
    void on_disable() override;
    BodyId built_body() const; // builds pending physics changes first; 0 when not in physics

    BodyEntry* entry_ = nullptr;
    float max_angular_velocity_ = 7.0f;
    std::optional<vec3> move_position_;
    std::optional<quat> move_rotation_;
};
} // namespace platform

// The physics world over Bullet: bodies made of convex parts, layer filtering, begun-touch
// tracking, ray and sphere queries and joints. It knows nothing of objects or components; the
// physics subsystem maps those onto it. Bullet headers stay in the .cpp.
#pragma once

#include "platform/core/math.h"
#include "platform/physics/layers.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform
{
using BodyId = uint64_t;  // 0 is none; an id is never reused for another body
using JointId = uint64_t; // 0 is none; likewise

enum class ForceMode
{
    Force,          // Δv = F/m · step, applied over the next step
    Acceleration,   // Δv = a · step, mass ignored
    Impulse,        // Δv = I/m, at once
    VelocityChange, // Δv = v, at once, mass ignored
};

// Freeze bits in world axes; the values are the ones data files carry.
enum RigidbodyConstraints : uint32_t
{
    kFreezeNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = 14,
    kFreezeRotation = 112,
    kFreezeAll = 126,
};

enum class ShapeKind : uint8_t
{
    Box,
    Sphere,
    Capsule,
    ConvexHull,   // of `points`
    TriangleMesh, // of `points` and `triangles`; only as the one part of a static or kinematic body
};

struct ShapeDesc
{
    ShapeKind kind = ShapeKind::Box;
    vec3 size{1, 1, 1};  // box: full extents, already scaled
    float radius = 0.5f; // sphere, capsule
    float height = 2.0f; // capsule: end to end, caps included
    int direction = 1;   // capsule axis: 0 x, 1 y, 2 z
    std::span<const vec3> points = {};
    std::span<const uint32_t> triangles = {}; // three indices per triangle
    vec3 mesh_scale{1, 1, 1};
};

// Where a part sits relative to its body's origin.
struct PartPose
{
    vec3 position{0, 0, 0};
    quat rotation{1, 0, 0, 0};
};

// One collider of a body: its shape and its pose relative to the body's origin.
struct PartDesc
{
    ShapeDesc shape;
    vec3 position{0, 0, 0};
    quat rotation{1, 0, 0, 0};
    int layer = 0;
    uint32_t id = 0;      // unique over the world's life (new_part_id); keys touch tracking
    void* user = nullptr; // handed back in touches and query results
};

enum class BodyKind : uint8_t
{
    Static,    // a collider without a rigid body
    Kinematic, // moved by its owner, pushes dynamic bodies
    Dynamic,   // moved by the simulation
};

struct BodyDesc
{
    BodyKind kind = BodyKind::Static;
    // A trigger is never simulated: its owner moves it (move_kinematic for a moving one). Its
    // kind says what it belongs to (Static: no rigid body), which decides what it may touch.
    bool trigger = false;
    uint64_t group = 0; // nonzero: parts of one rigid body; bodies of one group never touch
    vec3 position{0, 0, 0};
    quat rotation{1, 0, 0, 0};
    float mass = 1.0f;
    float drag = 0.0f; // 1/s; velocity × (1 − drag·step) each step
    float angular_drag = 0.05f;
    bool use_gravity = true;
    uint32_t constraints = kFreezeNone;
    float max_angular_velocity = 7.0f; // rad/s
    void* user = nullptr;
};

struct ContactPoint
{
    vec3 point;
    vec3 normal; // from the other side towards this one
    float separation = 0;
};

// A touch that began in the last step. Points and normals are as seen from side a.
struct Touch
{
    BodyId body_a = 0, body_b = 0;
    void* part_a = nullptr; // PartDesc::user
    void* part_b = nullptr;
    bool trigger = false;
    int point_count = 0;
    ContactPoint points[4];
};

struct RayHit
{
    vec3 point;
    vec3 normal;
    float distance = 0;
    BodyId body = 0;
    void* part = nullptr;
};

struct QueryPart
{
    BodyId body = 0;
    void* part = nullptr;
};

struct BallJointLimits
{
    float low_twist = -20, high_twist = 70; // degrees about the twist axis
    float swing1 = 40, swing2 = 40;         // degrees about the swing axis / the third axis
};

class PhysicsWorld
{
public:
    explicit PhysicsWorld(float fixed_step = 0.02f);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void set_layers(const LayerSettings& layers);
    const LayerSettings& layers() const;
    // Grows Bullet's step lists and the world's own to hold this much, ahead of the steps that
    // would need it; it never shrinks them.
    void reserve(const PhysicsCapacity& capacity);
    float fixed_step() const;
    void set_fixed_step(float seconds);
    uint32_t new_part_id();

    // [Bodies]
    BodyId create_body(const BodyDesc& desc, std::span<const PartDesc> parts);
    void destroy_body(BodyId body); // its joints go with it
    bool exists(BodyId body) const;
    // Rebuilds the shape from new parts; pose, velocities and touches of kept part ids stay.
    void set_parts(BodyId body, std::span<const PartDesc> parts);
    // Moves the body's parts (one pose each, in the order they were given) without rebuilding
    // a shape: centre of mass and inertia follow; the origin's pose, velocities and touches stay.
    // Like set_parts, the body leaves the world and re-enters it last (the solver's order).
    void set_part_poses(BodyId body, std::span<const PartPose> poses);
    void set_in_world(BodyId body, bool in); // out of the world: no contacts, no queries
    bool in_world(BodyId body) const;
    void* user(BodyId body) const;

    // The pose of the body's origin (its owner's transform), not of its centre of mass.
    vec3 position(BodyId body) const;
    quat rotation(BodyId body) const;
    vec3 center_of_mass(BodyId body) const;                         // world
    void set_pose(BodyId body, vec3 position, quat rotation);       // teleport, velocities kept
    void move_kinematic(BodyId body, vec3 position, quat rotation); // reached at the next step

    BodyKind kind(BodyId body) const;
    void set_kind(BodyId body, BodyKind kind);
    void set_mass(BodyId body, float mass);
    float mass(BodyId body) const;
    void set_drag(BodyId body, float drag, float angular_drag);
    void set_use_gravity(BodyId body, bool use);
    void set_constraints(BodyId body, uint32_t constraints);
    uint32_t constraints(BodyId body) const;
    void set_max_angular_velocity(BodyId body, float rad_per_s);

    vec3 velocity(BodyId body) const;
    vec3 angular_velocity(BodyId body) const;                        // rad/s, world axes
    void velocities(BodyId body, vec3& linear, vec3& angular) const; // both with one look-up
    void set_velocity(BodyId body, vec3 v);
    void set_angular_velocity(BodyId body, vec3 w);
    void add_force(BodyId body, vec3 force, ForceMode mode);
    void add_torque(BodyId body, vec3 torque, ForceMode mode);
    // Along centre → body's centre of mass, scaled by 1 − distance/radius; nothing beyond radius.
    void add_explosion_force(BodyId body, float force, vec3 center, float radius,
                             float upwards_modifier, ForceMode mode);
    bool sleeping(BodyId body) const;
    void wake(BodyId body);

    // [Step]
    void step();
    std::span<const Touch> begun_touches() const;
    std::span<const BodyId> moved_bodies() const; // dynamic bodies the last step moved

    // [Queries] Only bodies in the world; `mask` selects part layers.
    std::optional<RayHit> raycast(vec3 origin, vec3 direction, float max_distance, uint32_t mask,
                                  BodyId ignore = 0, bool hit_triggers = true) const;
    void overlap_sphere(vec3 center, float radius, uint32_t mask,
                        std::vector<QueryPart>& out) const;

    // [Joints] Anchors and axes in world space at creation; b = 0 joins a to the world. The
    // current relative pose is the joint's rest pose.
    JointId create_ball_joint(BodyId a, BodyId b, vec3 anchor, vec3 twist_axis, vec3 swing_axis,
                              const BallJointLimits& limits);
    JointId create_hinge_joint(BodyId a, BodyId b, vec3 anchor, vec3 axis, bool use_limits,
                               float min_degrees, float max_degrees);
    void destroy_joint(JointId joint);
    bool joint_exists(JointId joint) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
} // namespace platform

// The physics subsystem: keeps the Bullet world in step with the scene's rigid bodies, colliders
// and joints, runs the fixed step, writes poses back, delivers contact and trigger enter
// callbacks after the step, and answers ray and sphere queries. Reach it with
// world().subsystem<Physics>().
#pragma once

#include "platform/core/pool.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform
{
class Joint;
class Transform;

// Layer 2 ("Ignore Raycast") is left out of queries unless a mask names it.
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

struct CollisionContact
{
    vec3 point;
    vec3 normal; // from the other collider towards this one
    float separation = 0;
    Collider* this_collider = nullptr;
    Collider* other_collider = nullptr;
};

// What a contact enter callback is told. Pointers are borrowed for the call.
struct Collision
{
    Collider* collider = nullptr;   // the other collider
    Object* object = nullptr;       // its object
    Rigidbody* rigidbody = nullptr; // the other body, null for a static collider
    Transform* transform = nullptr; // the other body's transform (the collider's when static)
    vec3 relative_velocity{0, 0, 0};
    std::span<const CollisionContact> contacts;
    const CollisionContact& contact(size_t i) const { return contacts[i]; }
};

struct RaycastHit
{
    vec3 point;
    vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr; // the body's, or the collider's when static
};

struct BodyEntry;
struct ColliderEntry;
struct JointEntry;

class Physics final : public Subsystem
{
public:
    explicit Physics(World& world);
    ~Physics() override;

    // Queries see the scene as it is now: inactive objects and disabled colliders never hit.
    std::optional<RaycastHit> raycast(vec3 origin, vec3 direction,
                                      float max_distance = std::numeric_limits<float>::infinity(),
                                      uint32_t layer_mask = kDefaultRaycastLayers,
                                      bool hit_triggers = true, const Rigidbody* ignore = nullptr);
    void overlap_sphere(vec3 center, float radius, uint32_t layer_mask,
                        std::vector<Collider*>& out);
    std::vector<Collider*> overlap_sphere(vec3 center, float radius,
                                          uint32_t layer_mask = kDefaultRaycastLayers);

    void set_layers(const LayerSettings& layers);
    PhysicsWorld& bullet() { return world_; }
    void sync(); // brings pending scene changes into the physics world (steps and queries do)

    // [Called by the components]
    void add(Rigidbody& rb);
    void remove(Rigidbody& rb);
    void add(Collider& c);
    void remove(Collider& c);
    void reparented(Collider& c);
    void add(Joint& j);
    void remove(Joint& j);
    BodyId body_id(const Rigidbody& rb);
    // The body's id as it stands, building nothing (0 before its first sync): for readers that
    // must not change what they look at.
    static BodyId built_id(const Rigidbody& rb);
    // Whether the body is built and then its velocities, as the simulation holds them.
    static void hash_body(const Rigidbody& rb, StateHasher& h);

private:
    void physics_step(float step) override;
    void after_physics_step() override;
    void before_scene_unload() override {}

    void sync_structure();
    void sync_params(BodyEntry& b);
    void sync_poses(bool step);
    void collect_moved();
    void sync_body_pose(BodyEntry& b, bool step, bool poses_changed);
    void sync_collider_pose(ColliderEntry& c);
    void write_back();
    void deliver(const Touch& t);
    void rebuild_body(BodyEntry& b, std::span<ColliderEntry* const> parts);
    bool parts_unchanged(const BodyEntry& b) const;
    void move_parts(BodyEntry& b);
    void build_standalone(ColliderEntry& c);
    void free_dead();
    BodyEntry* owner_of(const Collider& c) const;
    void make_part(const ColliderEntry& c, const BodyEntry* owner, PartDesc& part,
                   std::vector<vec3>& points, std::vector<uint32_t>& triangles) const;

    World* scene_;
    PhysicsWorld world_;
    // Every spawned unit adds bodies and colliders: their entries come from pools, which the
    // lists below (destroyed first) give them back to.
    Pool<BodyEntry> body_pool_;
    Pool<ColliderEntry> collider_pool_;
    Pool<JointEntry> joint_pool_;
    std::vector<PoolPtr<BodyEntry>> bodies_;
    std::vector<PoolPtr<ColliderEntry>> colliders_;
    std::vector<PoolPtr<JointEntry>> joints_;
    std::vector<Collider*> below_; // scratch of add(Rigidbody&)
    bool structure_dirty_ = false;
    uint64_t pose_clock_ = 0; // Transform::pose_clock() when poses were last brought in
    bool dead_entries_ = false;
    int delivering_ = 0;
    std::vector<CollisionContact> contacts_;
    std::vector<BodyEntry*> moved_;
    uint64_t entries_made_ = 0;
    std::vector<Object*> moved_objects_; // written since the last look, from the world
    std::vector<Object*> walk_;          // scratch of collect_moved
    std::vector<BodyEntry*> moved_bodies_;
    std::vector<ColliderEntry*> moved_colliders_;
    bool full_look_ = false;
    std::vector<ColliderEntry*>
        recheck_; // parts whose body moved its parts before they were looked at
    struct DepthOrder
    {
        int depth;
        size_t order;
        BodyEntry* body;
    };
    std::vector<DepthOrder> by_depth_;                     // scratch of write_back
    std::vector<std::vector<ColliderEntry*>> spare_parts_; // dead bodies' part lists
    std::vector<PartDesc> part_descs_;                     // scratch of rebuild_body
    std::vector<std::vector<vec3>> part_points_;
    std::vector<std::vector<uint32_t>> part_triangles_;
    std::vector<PartPose> part_poses_;
    std::vector<Ref<Component>> targets_;
    std::vector<QueryPart> query_;
};
} // namespace platform

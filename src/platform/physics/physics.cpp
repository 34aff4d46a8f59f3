// Index: [Entries] [Registration] [Structure] [Poses] [Step and write-back] [Delivery] [Queries]
//
// Components only record what changed (entries and dirty flags); sync() applies it to the
// Bullet world before each step and each query. Entries outlive their components until no
// touch being delivered can still name them, so a callback may destroy, copy, reparent or
// deactivate anything.
#include "platform/physics/physics.h"

#include "platform/core/services.h"
#include "platform/core/spares.h"
#include "platform/core/state_hash.h"
#include "platform/mesh/mesh.h"
#include "platform/physics/joints.h"

#include <algorithm>
#include <type_traits>

namespace platform
{
// [SECTION] Entries
struct ColliderSig
{
    ColliderShape shape;
    vec3 center;
    bool trigger;
    int layer;
    vec3 scale;
    bool operator==(const ColliderSig&) const = default;
};

struct BodyEntry
{
    Rigidbody* rb = nullptr;    // null once removed
    Physics* physics = nullptr; // its owner: the state hash reads velocities with no search
    BodyId id = 0;
    bool dirty = true;
    uint64_t synced_version = 0;
    bool write_back = false; // a kinematic move to write to the transform after the step
    // What the Bullet body was last given, to spot direct writes of the fields.
    bool kinematic = false, gravity = true;
    float mass = 1, drag = 0, angular_drag = 0;
    int constraints = 0;
    std::vector<ColliderEntry*> parts;
    bool parts_moved = false; // listed in Physics::parts_moved_
    bool queued = false;      // listed in Physics::moved_bodies_
    uint64_t order = 0;       // when it was made: bodies_ keeps this order
};

struct ColliderEntry
{
    Collider* collider = nullptr; // null once removed
    uint32_t part_id = 0;
    bool dirty = true;
    BodyEntry* owner = nullptr;
    BodyId own = 0; // its own Bullet body: static colliders and triggers
    ColliderSig sig{};
    uint64_t synced_version = 0;
    uint64_t scale_version = 0; // the transform version at which sig.scale was read
    vec3 rel_position{0, 0, 0}; // as a part: pose relative to the owner when built
    quat rel_rotation{1, 0, 0, 0};
    bool queued = false; // listed in Physics::moved_colliders_
    uint64_t order = 0;  // when it was made: colliders_ keeps this order
};

struct JointEntry
{
    Joint* joint = nullptr;
    JointId id = 0;
};

namespace
{
ColliderSig sig_of(const Collider& c)
{
    return {c.shape(), c.center, c.isTrigger, c.object().layer, c.transform().lossy_scale()};
}

vec3 collider_position(const Collider& c)
{
    return c.transform().transform_point(c.center);
}

// The other side's pose relative to `owner`'s origin.
void relative_pose(const Collider& c, const Rigidbody& owner, vec3& p, quat& q)
{
    quat inv = glm::inverse(owner.transform().rotation());
    p = inv * (collider_position(c) - owner.transform().position());
    q = glm::normalize(inv * c.transform().rotation());
}

int depth_of(const Object& o)
{
    int d = 0;
    for (const Object* p = o.parent(); p; p = p->parent())
        ++d;
    return d;
}
} // namespace

Physics::Physics(World& world) : scene_(&world), world_(world.time().fixed_delta_time())
{
    scene_->log_moves(true);
    const LayerSettings& layers = world.services().layers();
    world_.set_layers(layers);
    const PhysicsCapacity& room = layers.capacity();
    world_.reserve(room);
    // The lists of a step's pose look and write-back, grown ahead like the world's.
    const auto bodies = static_cast<size_t>(room.expected_bodies);
    const auto colliders = static_cast<size_t>(room.expected_colliders);
    walk_.reserve(colliders);
    moved_bodies_.reserve(bodies);
    moved_colliders_.reserve(colliders);
    recheck_.reserve(colliders);
    moved_.reserve(bodies);
    by_depth_.reserve(bodies);
    spare_parts_.reserve(kMaxSpares);
    contacts_.reserve(std::extent_v<decltype(Touch::points)>);
}

Physics::~Physics()
{
    for (auto& c : colliders_)
        if (c->collider)
            c->collider->entry_ = nullptr;
    for (auto& b : bodies_)
        if (b->rb)
            b->rb->entry_ = nullptr;
    for (auto& j : joints_)
        if (j->joint)
            j->joint->entry_ = nullptr;
}

void Physics::set_layers(const LayerSettings& layers)
{
    world_.set_layers(layers);
}

bool Joint::in_physics() const
{
    return entry_ && entry_->id;
}

// [SECTION] Registration
void Physics::add(Rigidbody& rb)
{
    if (rb.entry_)
        return;
    auto e = body_pool_.make();
    if (!spare_parts_.empty())
    {
        e->parts = std::move(spare_parts_.back());
        spare_parts_.pop_back();
    }
    e->rb = &rb;
    e->physics = this;
    e->order = ++entries_made_;
    rb.entry_ = e.get();
    bodies_.push_back(std::move(e));
    // Colliders below it may now belong to it rather than to a body further up, or to none.
    below_.clear();
    rb.object().get_components_in_children(below_, false);
    for (Collider* c : below_)
        if (c->entry_)
            c->entry_->dirty = true;
    structure_dirty_ = true;
}

void Physics::remove(Rigidbody& rb)
{
    if (!rb.entry_)
        return;
    rb.entry_->rb = nullptr;
    rb.entry_ = nullptr;
    structure_dirty_ = true;
    dead_entries_ = true;
}

void Physics::add(Collider& c)
{
    if (c.entry_)
        return;
    auto e = collider_pool_.make();
    e->collider = &c;
    e->order = ++entries_made_;
    e->part_id = world_.new_part_id();
    c.entry_ = e.get();
    colliders_.push_back(std::move(e));
    structure_dirty_ = true;
}

void Physics::remove(Collider& c)
{
    if (!c.entry_)
        return;
    c.entry_->collider = nullptr;
    c.entry_ = nullptr;
    structure_dirty_ = true;
    dead_entries_ = true;
}

void Physics::reparented(Collider& c)
{
    if (c.entry_)
    {
        c.entry_->dirty = true;
        structure_dirty_ = true;
    }
}

void Physics::add(Joint& j)
{
    if (j.entry_)
        return;
    auto e = joint_pool_.make();
    e->joint = &j;
    j.entry_ = e.get();
    joints_.push_back(std::move(e));
    structure_dirty_ = true;
}

void Physics::remove(Joint& j)
{
    if (!j.entry_)
        return;
    j.entry_->joint = nullptr;
    j.entry_ = nullptr;
    structure_dirty_ = true;
    dead_entries_ = true;
}

BodyId Physics::built_id(const Rigidbody& rb)
{
    return rb.entry_ ? rb.entry_->id : 0;
}

void Physics::hash_body(const Rigidbody& rb, StateHasher& h)
{
    const BodyId id = built_id(rb);
    h.value(id != 0);
    if (id == 0)
        return;
    vec3 v, w;
    rb.entry_->physics->world_.velocities(id, v, w);
    h.value(v);
    h.value(w);
}

BodyId Physics::body_id(const Rigidbody& rb)
{
    if (!rb.entry_)
        return 0;
    if (structure_dirty_ || !rb.entry_->id)
        sync_structure();
    sync_params(*rb.entry_);
    return rb.entry_->id;
}

// [SECTION] Structure
BodyEntry* Physics::owner_of(const Collider& c) const
{
    for (const Object* o = &c.object(); o; o = o->parent())
        if (Rigidbody* rb = o->get_component<Rigidbody>(); rb && rb->entry_)
            return rb->entry_;
    return nullptr;
}

void Physics::make_part(const ColliderEntry& c, const BodyEntry* owner, PartDesc& part,
                        std::vector<vec3>& points, std::vector<uint32_t>& triangles) const
{
    const Collider& col = *c.collider;
    const ColliderSig& s = c.sig;
    vec3 scale = glm::abs(s.scale);
    ShapeDesc& d = part.shape;
    d.kind = s.shape.kind;
    switch (s.shape.kind)
    {
    case ShapeKind::Box:
        d.size = s.shape.size * scale;
        break;
    case ShapeKind::Sphere:
        d.radius = s.shape.radius * std::max({scale.x, scale.y, scale.z});
        break;
    case ShapeKind::Capsule: {
        int axis = std::clamp(s.shape.direction, 0, 2);
        float across = 0;
        for (int i = 0; i < 3; ++i)
            if (i != axis)
                across = std::max(across, scale[i]);
        d.radius = s.shape.radius * across;
        d.height = s.shape.height * scale[axis];
        d.direction = axis;
        break;
    }
    case ShapeKind::ConvexHull:
    case ShapeKind::TriangleMesh:
        points.clear();
        triangles.clear();
        if (s.shape.mesh)
        {
            for (const MeshVertex& v : s.shape.mesh->vertices)
                points.push_back(v.position);
            triangles = s.shape.mesh->indices;
        }
        d.points = points;
        d.triangles = triangles;
        d.mesh_scale = s.scale;
        break;
    }
    part.layer = std::clamp(s.layer, 0, 31);
    part.id = c.part_id;
    part.user = const_cast<ColliderEntry*>(&c);
    if (owner)
        relative_pose(col, *owner->rb, part.position, part.rotation);
    else
    {
        part.position = vec3(0);
        part.rotation = quat(1, 0, 0, 0);
    }
}

void Physics::build_standalone(ColliderEntry& c)
{
    std::vector<vec3> points;
    std::vector<uint32_t> triangles;
    PartDesc part;
    make_part(c, nullptr, part, points, triangles);
    BodyDesc d;
    d.kind = !c.owner ? BodyKind::Static
                      : (c.owner->rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic);
    d.trigger = c.collider->isTrigger;
    d.group = reinterpret_cast<uintptr_t>(c.owner);
    d.position = collider_position(*c.collider);
    d.rotation = c.collider->transform().rotation();
    d.user = &c;
    c.own = world_.create_body(d, std::span(&part, 1));
    c.synced_version = c.collider->transform().version();
}

void Physics::rebuild_body(BodyEntry& b, std::span<ColliderEntry* const> parts)
{
    // Part shapes are copied into Bullet, so the point lists are scratch, kept for their
    // capacity.
    std::vector<PartDesc>& descs = part_descs_;
    descs.assign(parts.size(), PartDesc{});
    if (part_points_.size() < parts.size())
    {
        part_points_.resize(parts.size());
        part_triangles_.resize(parts.size());
    }
    auto& points = part_points_;
    auto& triangles = part_triangles_;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        make_part(*parts[i], &b, descs[i], points[i], triangles[i]);
        parts[i]->rel_position = descs[i].position;
        parts[i]->rel_rotation = descs[i].rotation;
    }
    Rigidbody& rb = *b.rb;
    if (b.id)
    {
        world_.set_parts(b.id, descs);
        return;
    }
    BodyDesc d;
    d.kind = rb.isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    d.group = reinterpret_cast<uintptr_t>(&b);
    d.position = rb.transform().position();
    d.rotation = rb.transform().rotation();
    d.mass = rb.mass;
    d.drag = rb.drag;
    d.angular_drag = rb.angularDrag;
    d.use_gravity = rb.useGravity;
    d.constraints = static_cast<uint32_t>(rb.constraints);
    d.max_angular_velocity = rb.max_angular_velocity_;
    d.user = &b;
    b.id = world_.create_body(d, descs);
    b.kinematic = rb.isKinematic;
    b.mass = rb.mass;
    b.drag = rb.drag;
    b.angular_drag = rb.angularDrag;
    b.gravity = rb.useGravity;
    b.constraints = rb.constraints;
    b.synced_version = rb.transform().version();
}

// The body is built from these parts, every one still there and unchanged: moving them is enough.
bool Physics::parts_unchanged(const BodyEntry& b) const
{
    if (!b.rb || !b.id)
        return false;
    for (const ColliderEntry* c : b.parts)
        if (!c->collider || c->dirty || c->owner != &b)
            return false;
    return true;
}

void Physics::move_parts(BodyEntry& b)
{
    part_poses_.resize(b.parts.size());
    for (size_t i = 0; i < b.parts.size(); ++i)
    {
        ColliderEntry& c = *b.parts[i];
        relative_pose(*c.collider, *b.rb, part_poses_[i].position, part_poses_[i].rotation);
        c.rel_position = part_poses_[i].position;
        c.rel_rotation = part_poses_[i].rotation;
    }
    world_.set_part_poses(b.id, part_poses_);
}

void Physics::sync_structure()
{
    structure_dirty_ = false;
    // Removed bodies leave the world; their colliders look for a body again.
    for (auto& b : bodies_)
        if (!b->rb && b->id)
        {
            world_.destroy_body(b->id);
            b->id = 0;
            for (auto& c : colliders_)
                if (c->owner == b.get())
                {
                    c->owner = nullptr;
                    c->dirty = true;
                }
        }
    for (auto& c : colliders_)
    {
        if (!c->collider)
        {
            if (c->own)
                world_.destroy_body(c->own);
            c->own = 0;
            if (c->owner)
                c->owner->dirty = true;
            c->owner = nullptr;
            continue;
        }
        if (!c->dirty)
            continue;
        c->dirty = false;
        if (c->owner && !c->own)
            c->owner->dirty = true; // it leaves or changes that compound
        if (c->own)
            world_.destroy_body(c->own);
        c->own = 0;
        c->owner = owner_of(*c->collider);
        c->sig = sig_of(*c->collider);
        c->scale_version = c->collider->transform().version();
        if (!c->owner || c->collider->isTrigger)
            build_standalone(*c);
        else
            c->owner->dirty = true;
    }
    bool any_changed = false;
    for (auto& b : bodies_)
    {
        if (b->parts_moved && !b->dirty && !parts_unchanged(*b))
            b->dirty = true;
        if (b->rb && b->dirty)
            b->parts.clear();
        any_changed = any_changed || (b->rb && (b->dirty || b->parts_moved));
    }
    if (any_changed)
    {
        for (auto& c : colliders_)
            if (c->collider && c->owner && !c->own && c->owner->dirty)
                c->owner->parts.push_back(c.get());
        // In body order, rebuilt or moved alike: each leaves and re-enters the Bullet world,
        // whose order is the solver's.
        for (auto& b : bodies_)
        {
            if (b->rb && b->dirty)
                rebuild_body(*b, b->parts);
            else if (b->rb && b->parts_moved)
                move_parts(*b);
            b->dirty = b->parts_moved = false;
        }
    }
    for (auto& j : joints_)
    {
        if (!j->joint)
        {
            world_.destroy_joint(j->id);
            j->id = 0;
            continue;
        }
        if (j->id && world_.joint_exists(j->id))
            continue;
        j->id = 0;
        Rigidbody* self = j->joint->get_component<Rigidbody>();
        Rigidbody* other = j->joint->connectedBody.get();
        BodyId a = self && self->entry_ ? self->entry_->id : 0;
        BodyId b = other && other->entry_ ? other->entry_->id : 0;
        if (a && (b || !other))
            j->id = j->joint->create(world_, a, b);
    }
    if (dead_entries_ && !delivering_)
        free_dead();
}

void Physics::free_dead()
{
    dead_entries_ = false;
    recheck_.clear(); // the next look goes through every entry's pose again
    full_look_ = true;
    // A dead body's part list goes to the next body made, as its room.
    for (const auto& b : bodies_)
        if (!b->rb && b->parts.capacity() && spare_parts_.size() < kMaxSpares)
        {
            b->parts.clear();
            spare_parts_.push_back(std::move(b->parts));
        }
    std::erase_if(bodies_, [](const auto& b) { return !b->rb; });
    std::erase_if(colliders_, [](const auto& c) { return !c->collider; });
    std::erase_if(joints_, [](const auto& j) { return !j->joint; });
}

void Physics::sync()
{
    if (structure_dirty_)
        sync_structure();
    sync_poses(false);
}

// [SECTION] Poses
void Physics::sync_params(BodyEntry& b)
{
    Rigidbody& rb = *b.rb;
    if (!b.id)
        return;
    if (rb.isKinematic != b.kinematic)
    {
        b.kinematic = rb.isKinematic;
        world_.set_kind(b.id, b.kinematic ? BodyKind::Kinematic : BodyKind::Dynamic);
    }
    if (rb.mass != b.mass)
        world_.set_mass(b.id, b.mass = rb.mass);
    if (rb.drag != b.drag || rb.angularDrag != b.angular_drag)
        world_.set_drag(b.id, b.drag = rb.drag, b.angular_drag = rb.angularDrag);
    if (rb.useGravity != b.gravity)
        world_.set_use_gravity(b.id, b.gravity = rb.useGravity);
    if (rb.constraints != b.constraints)
        world_.set_constraints(b.id, static_cast<uint32_t>(b.constraints = rb.constraints));
}

// Transforms written by gameplay move their bodies: dynamic ones jump there keeping their
// velocities, kinematic ones glide there during the step, static colliders jump. A step looks at
// every body; between steps (queries) only poses matter, and only those of the objects written
// since the last look and of what lies below them.
void Physics::sync_poses(bool step)
{
    bool poses_changed = Transform::pose_clock() != pose_clock_;
    if (!step && !poses_changed)
        return;
    scene_->take_moved(moved_objects_);
    if (step || full_look_)
    {
        full_look_ = false;
        recheck_.clear();
        for (auto& e : bodies_)
            sync_body_pose(*e, step, poses_changed);
        if (poses_changed)
            for (auto& e : colliders_)
                sync_collider_pose(*e);
    }
    else
    {
        collect_moved();
        for (BodyEntry* b : moved_bodies_)
            sync_body_pose(*b, false, true);
        for (ColliderEntry* c : moved_colliders_)
            sync_collider_pose(*c);
    }
    if (structure_dirty_)
        sync_structure();
    pose_clock_ = Transform::pose_clock();
}

// The entries on the moved objects and below them, each once, in the order of bodies_ and
// colliders_ (their creation order), which is the order a look at every entry takes.
void Physics::collect_moved()
{
    moved_bodies_.clear();
    moved_colliders_.clear();
    walk_.clear();
    for (Object* o : moved_objects_)
        if (o->active_in_hierarchy())
            walk_.push_back(o);
    while (!walk_.empty())
    {
        Object* o = walk_.back();
        walk_.pop_back();
        for (Component* c : o->components())
        {
            if (&c->type() == &type_of<Rigidbody>())
            {
                BodyEntry* b = static_cast<Rigidbody*>(c)->entry_;
                if (b && !b->queued)
                {
                    b->queued = true;
                    moved_bodies_.push_back(b);
                }
            }
            else if (is_kind_of<Collider>(*c))
            {
                ColliderEntry* e = static_cast<Collider*>(c)->entry_;
                if (e && !e->queued)
                {
                    e->queued = true;
                    moved_colliders_.push_back(e);
                }
            }
        }
        for (Object* child : o->children())
            if (child->active_in_hierarchy())
                walk_.push_back(child);
    }
    std::sort(moved_bodies_.begin(), moved_bodies_.end(),
              [](const BodyEntry* a, const BodyEntry* b) { return a->order < b->order; });
    for (ColliderEntry* e : recheck_)
        if (e->collider && !e->queued)
        {
            e->queued = true;
            moved_colliders_.push_back(e);
        }
    recheck_.clear();
    std::sort(moved_colliders_.begin(), moved_colliders_.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->order < b->order; });
    for (BodyEntry* b : moved_bodies_)
        b->queued = false;
    for (ColliderEntry* c : moved_colliders_)
        c->queued = false;
}

void Physics::sync_body_pose(BodyEntry& b, bool step, bool poses_changed)
{
    if (!b.rb || !b.id)
        return;
    Rigidbody& rb = *b.rb;
    Transform& t = rb.transform();
    if (step)
        sync_params(b);
    if (step && (rb.move_position_ || rb.move_rotation_))
    {
        vec3 p = rb.move_position_.value_or(world_.position(b.id));
        quat q = rb.move_rotation_.value_or(world_.rotation(b.id));
        rb.move_position_.reset();
        rb.move_rotation_.reset();
        world_.move_kinematic(b.id, p, q);
        b.write_back = b.kinematic;
    }
    else if (poses_changed)
    {
        uint64_t v = t.version();
        if (v != b.synced_version)
        {
            b.synced_version = v;
            world_.move_kinematic(b.id, t.position(), t.rotation());
        }
    }
}

void Physics::sync_collider_pose(ColliderEntry& c)
{
    if (!c.collider)
        return;
    // The world scale is the costly part of the signature; it can only have changed with the
    // transform's version.
    const uint64_t v = c.collider->transform().version();
    ColliderSig now = c.sig;
    now.shape = c.collider->shape();
    now.center = c.collider->center;
    now.trigger = c.collider->isTrigger;
    now.layer = c.collider->object().layer;
    if (v != c.scale_version)
    {
        now.scale = c.collider->transform().lossy_scale();
        c.scale_version = v;
    }
    if (c.dirty || !(now == c.sig))
    {
        c.dirty = true;
        structure_dirty_ = true;
        return;
    }
    if (c.own)
    {
        if (v != c.synced_version)
        {
            c.synced_version = v;
            world_.move_kinematic(c.own, collider_position(*c.collider),
                                  c.collider->transform().rotation());
        }
    }
    else if (c.owner && c.owner->rb && &c.collider->object() != &c.owner->rb->object())
    {
        // A version covers the collider's whole chain, its body's object included: unchanged,
        // the collider cannot have moved within its body. Queries between writes (a vehicle
        // reading each wheel's pose) then cost nothing for every other body's parts.
        if (v == c.synced_version)
            return;
        if (c.owner->parts_moved)
        {
            // Its body's parts are moved anew below, but the next look checks it again, as
            // a look at every entry would.
            recheck_.push_back(&c);
            return;
        }
        c.synced_version = v;
        vec3 p;
        quat q;
        relative_pose(*c.collider, *c.owner->rb, p, q);
        if (glm::length(p - c.rel_position) > 1e-4f || angle_between(q, c.rel_rotation) > 0.01f)
        {
            c.owner->parts_moved = true; // a child collider moved within its body
            structure_dirty_ = true;
        }
    }
}

// [SECTION] Step and write-back
void Physics::physics_step(float step)
{
    if (world_.fixed_step() != step)
        world_.set_fixed_step(step);
    if (structure_dirty_)
        sync_structure();
    sync_poses(true);
    world_.step();
    write_back();
}

void Physics::write_back()
{
    moved_.clear();
    bool nested = false;
    for (BodyId id : world_.moved_bodies())
    {
        auto* b = static_cast<BodyEntry*>(world_.user(id));
        if (b->rb)
        {
            moved_.push_back(b);
            nested = nested || b->rb->object().parent();
        }
    }
    for (auto& b : bodies_)
        if (b->write_back)
        {
            b->write_back = false;
            if (b->rb && b->id)
                moved_.push_back(b.get());
        }
    // Parents first, so that writing a parent does not carry an already written child along;
    // equal depths keep their order.
    if (nested)
    {
        by_depth_.clear();
        for (BodyEntry* b : moved_)
            by_depth_.push_back({depth_of(b->rb->object()), by_depth_.size(), b});
        std::sort(by_depth_.begin(), by_depth_.end(), [](const auto& x, const auto& y) {
            return x.depth != y.depth ? x.depth < y.depth : x.order < y.order;
        });
        for (size_t i = 0; i < by_depth_.size(); ++i)
            moved_[i] = by_depth_[i].body;
    }
    for (BodyEntry* b : moved_)
    {
        Transform& t = b->rb->transform();
        t.set_position_and_rotation(world_.position(b->id), world_.rotation(b->id));
        b->synced_version = t.version();
    }
}

// [SECTION] Delivery
void Physics::after_physics_step()
{
    ++delivering_;
    for (const Touch& t : world_.begun_touches())
        deliver(t);
    --delivering_;
    if (dead_entries_ && !delivering_)
        sync_structure();
}

void Physics::deliver(const Touch& t)
{
    auto* ea = static_cast<ColliderEntry*>(t.part_a);
    auto* eb = static_cast<ColliderEntry*>(t.part_b);
    for (int side = 0; side < 2; ++side)
    {
        ColliderEntry* self = side == 0 ? ea : eb;
        ColliderEntry* other = side == 0 ? eb : ea;
        // Either may have gone in an earlier callback of this pass.
        if (!self->collider || !other->collider)
            return;
        Collider& me = *self->collider;
        Collider& them = *other->collider;
        Rigidbody* my_rb = self->owner ? self->owner->rb : nullptr;
        Rigidbody* their_rb = other->owner ? other->owner->rb : nullptr;

        Collision col;
        if (!t.trigger)
        {
            contacts_.clear();
            for (int i = 0; i < t.point_count; ++i)
            {
                const ContactPoint& p = t.points[i];
                contacts_.push_back(
                    {p.point, side == 0 ? p.normal : -p.normal, p.separation, &me, &them});
            }
            col.collider = &them;
            col.object = &them.object();
            col.rigidbody = their_rb;
            col.transform = their_rb ? &their_rb->transform() : &them.transform();
            col.relative_velocity =
                (my_rb ? my_rb->velocity() : vec3(0)) - (their_rb ? their_rb->velocity() : vec3(0));
            col.contacts = contacts_;
        }
        // The collider's object, then its body's object when that is another one.
        // Held by reference: a callback may destroy the next target. Nested deliveries stack
        // their targets above these, so the list is read by index.
        const size_t first = targets_.size();
        Object* objects[2] = {&me.object(), my_rb ? &my_rb->object() : nullptr};
        if (objects[1] == objects[0])
            objects[1] = nullptr;
        for (Object* o : objects)
            if (o && o->active_in_hierarchy())
                for (Component* c : o->components())
                    targets_.emplace_back(c);
        const size_t end = targets_.size();
        for (size_t i = first; i < end; ++i)
        {
            Component* c = targets_[i].get();
            if (!c || !c->object().active_in_hierarchy())
                continue;
            if (t.trigger)
                scene_->guarded(*c, [&] { ComponentAccess::trigger_enter(*c, them); });
            else
                scene_->guarded(*c, [&] { ComponentAccess::collision_enter(*c, col); });
            if (!other->collider)
                break;
        }
        targets_.resize(first);
    }
}

// [SECTION] Queries
std::optional<RaycastHit> Physics::raycast(vec3 origin, vec3 direction, float max_distance,
                                           uint32_t layer_mask, bool hit_triggers,
                                           const Rigidbody* ignore)
{
    sync();
    BodyId skip = ignore && ignore->entry_ ? ignore->entry_->id : 0;
    auto hit = world_.raycast(origin, direction, max_distance, layer_mask, skip, hit_triggers);
    if (!hit)
        return std::nullopt;
    auto* e = static_cast<ColliderEntry*>(hit->part);
    if (!e->collider)
        return std::nullopt;
    RaycastHit r;
    r.point = hit->point;
    r.normal = hit->normal;
    r.distance = hit->distance;
    r.collider = e->collider;
    r.rigidbody = e->owner ? e->owner->rb : nullptr;
    r.transform = r.rigidbody ? &r.rigidbody->transform() : &e->collider->transform();
    return r;
}

void Physics::overlap_sphere(vec3 center, float radius, uint32_t layer_mask,
                             std::vector<Collider*>& out)
{
    sync();
    query_.clear();
    world_.overlap_sphere(center, radius, layer_mask, query_);
    for (const QueryPart& q : query_)
        if (Collider* c = static_cast<ColliderEntry*>(q.part)->collider)
            out.push_back(c);
}

std::vector<Collider*> Physics::overlap_sphere(vec3 center, float radius, uint32_t layer_mask)
{
    std::vector<Collider*> out;
    overlap_sphere(center, radius, layer_mask, out);
    return out;
}
} // namespace platform

// Index: [Conversions] [Records] [Filtering] [Impl] [Bodies] [Pushes] [Step and touches]
// [Queries] [Joints]
#include "platform/physics/physics_world.h"

#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/core/slot_table.h"
#include "platform/core/spares.h"
#include "platform/physics/bullet_memory.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>

namespace platform
{
namespace
{
// [SECTION] Conversions
btVector3 bt(vec3 v)
{
    return {v.x, v.y, v.z};
}
btQuaternion bt(quat q)
{
    return {q.x, q.y, q.z, q.w};
}
vec3 gl(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}
quat gl(const btQuaternion& q)
{
    // Bullet's constructor takes w last while glm's takes it first, so the parts change places
    // here and in the opposite conversion.
    return quat(q.w(), q.x(), q.y(), q.z());
}
btTransform bt(vec3 p, quat q)
{
    return btTransform(bt(q), bt(p));
}

constexpr float kGravity = -9.81f;
constexpr float kFriction = 0.6f;
// Manifold points closer than this count as touching. Bullet keeps points up to its breaking
// threshold (0.02) and adds speculative ones for fast bodies far ahead of the real touch.
constexpr float kTouchDistance = 0.01f;
// Floor for box sides, radii and the query sphere, so a collider scaled to zero still gives Bullet
// a shape with some thickness.
constexpr float kMinExtent = 1e-4f;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

int layer_bit(int layer)
{
    // The layer wraps to 0..31, so layer 3 gives 8 and layer 35 gives 8 as well. The shift is
    // unsigned because bit 31 would not fit a signed one.
    return static_cast<int>(1u << (layer & 31));
}
} // namespace

// [SECTION] Records
struct PartRec
{
    // Half of the 64-bit key that collect_touches builds for a pair, which is why it is 32 bits
    // wide.
    uint32_t id;
    int layer;
    void* user;
    float volume; // its share of the body's mass goes by it
};

struct BodyRec;

// Dynamic bodies report their moves through it; kinematic ones read their target from it.
class BodyMotion final : public btMotionState
{
public:
    // The list is held by pointer and must stay in place for as long as the body lives. Impl owns
    // it and itself sits on the heap, so its address does not change.
    BodyMotion(std::vector<BodyId>& moved, BodyId id) : moved_(&moved), id_(id) {}
    void reset(BodyId id)
    {
        id_ = id;
        target = btTransform::getIdentity();
    }
    void getWorldTransform(btTransform& t) const override { t = target; }
    // Bullet calls this after a step for the awake bodies it moves. The pose it passes is dropped,
    // since position() and rotation() read it from the body when asked.
    void setWorldTransform(const btTransform&) override { moved_->push_back(id_); }
    // A pose of the centre-of-mass frame, not of the object's origin: whoever writes it multiplies
    // by the body's offset first.
    btTransform target = btTransform::getIdentity();

private:
    std::vector<BodyId>* moved_;
    BodyId id_;
};

struct BodyRec
{
    BodyId id = 0;
    BodyKind kind = BodyKind::Static;
    bool trigger = false;
    // Bodies that share a non-zero group never collide with each other; 0 means no group. See
    // interacts().
    uint64_t group = 0;
    float mass = 1, drag = 0, angular_drag = 0.05f, max_angular_velocity = 7;
    bool use_gravity = true;
    uint32_t constraints = 0;
    void* user = nullptr;
    bool in_world = false;
    // Worked out from the parts' layers by refresh_filter() each time the body enters the world,
    // so a change made while it is inside does not show until it enters again.
    int filter_group = 0, filter_mask = 0;

    std::vector<PartRec> parts;
    // Owns one shape per part, in the order of `parts`, or a single empty shape when there are
    // none. `shape` and the compound only point at these.
    std::vector<std::unique_ptr<btCollisionShape>> child_shapes;
    // The triangle data behind concave mesh shapes. Bullet reads it through a plain pointer, so it
    // must live as long as the shape built on it.
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::unique_ptr<btCompoundShape> compound; // absent for one part: Bullet sweeps only convex
    btCollisionShape* shape = nullptr;         // shapes (CCD), and one shape is cheaper
    btTransform offset = btTransform::getIdentity(); // origin → centre of mass (principal axes)
    // Belongs to the current `mass` and the axes of `offset`; a change of either has to change it
    // too.
    btVector3 local_inertia{0, 0, 0};
    // Declared before the body so that it is destroyed after it, as the body keeps a pointer to
    // it.
    std::unique_ptr<BodyMotion> motion;
    std::unique_ptr<btRigidBody> body;
    std::vector<JointId> joints;

    const PartRec* part_at(int child) const
    {
        if (parts.empty())
            return nullptr;
        if (parts.size() == 1 || child < 0 || child >= static_cast<int>(parts.size()))
            return &parts[0]; // a single mesh part reports triangle indices here
        return &parts[child];
    }
    // Bullet's transform is that of the centre of mass, origin * offset, so the origin comes back
    // by undoing the offset. With the offset (0, 1, 0) and no rotation, a body at (5, 1, 0) has
    // its origin at (5, 0, 0).
    btTransform origin_transform() const { return body->getWorldTransform() * offset.inverse(); }

    // Out of the world for good: Bullet's objects go, the lists keep their room for the next
    // body built on this record.
    void recycle()
    {
        // Users go before what they point at: the body, then the compound, then the child shapes,
        // then the triangles. The motion state stays, and create_body resets it for the next id.
        body.reset();
        compound.reset();
        child_shapes.clear();
        meshes.clear();
        parts.clear();
        joints.clear();
        shape = nullptr;
    }

    // The part a contact point lies on. Bullet names the compound child for ordinary contacts,
    // but the swept (CCD) contacts of fast bodies carry child 0 whatever they hit: when the named
    // child's box does not hold the point, the part whose box is nearest to it is the one.
    const PartRec* part_near(int child, const btVector3& world_point) const
    {
        if (!compound || parts.size() < 2 ||
            compound->getNumChildShapes() != static_cast<int>(parts.size()))
            return part_at(child);
        const btTransform& t = body->getWorldTransform();
        // Distance from the point to the child's world box, 0 inside it. For a box spanning x 0 to
        // 1 and a point at x = 1.5, the x term is max(-1.5, 0, 0.5) = 0.5.
        auto distance = [&](int i) {
            btVector3 mn, mx;
            compound->getChildShape(i)->getAabb(t * compound->getChildTransform(i), mn, mx);
            btVector3 d(std::max({mn.x() - world_point.x(), 0.0f, world_point.x() - mx.x()}),
                        std::max({mn.y() - world_point.y(), 0.0f, world_point.y() - mx.y()}),
                        std::max({mn.z() - world_point.z(), 0.0f, world_point.z() - mx.z()}));
            return d.length();
        };
        constexpr float kOnIt = 0.02f; // within this of the named child's box, trust Bullet
        if (child >= 0 && child < static_cast<int>(parts.size()) && distance(child) <= kOnIt)
            return &parts[static_cast<size_t>(child)];
        // The comparison below is strict, so of two boxes equally near the one with the lower
        // index wins and the result does not vary between runs.
        int best = 0;
        float best_d = distance(0);
        for (int i = 1; i < static_cast<int>(parts.size()); ++i)
            if (float d = distance(i); d < best_d)
            {
                best_d = d;
                best = i;
            }
        return &parts[static_cast<size_t>(best)];
    }
};

struct JointRec
{
    JointId id = 0;
    // b is 0 for a joint with one body, whose other side is the world.
    BodyId a = 0, b = 0;
    std::unique_ptr<btTypedConstraint> constraint;
    bool in_world = false;
};

// Records on the core's slot table; an id is the packed slot id, so a stale id finds nothing.
template <class T> struct Slots
{
    SlotTable<std::unique_ptr<T>> table;

    T* find(uint64_t id) const
    {
        const std::unique_ptr<T>* item = table.find(SlotId::unpack(id));
        return item ? item->get() : nullptr;
    }
    T& add(std::unique_ptr<T> item)
    {
        T& r = *item;
        // The id exists only once the table has given out a slot. The reference stays good if the
        // table grows, because the record itself is on the heap; Bullet's user pointers count on
        // the same thing.
        r.id = table.emplace(std::move(item)).packed();
        return r;
    }
    void remove(uint64_t id) { table.erase(SlotId::unpack(id)); }
    // Takes the record out; its id finds nothing afterwards.
    std::unique_ptr<T> extract(uint64_t id)
    {
        std::unique_ptr<T>* item = table.find(SlotId::unpack(id));
        if (!item)
            return nullptr;
        // Moved out before the erase, which would otherwise destroy the record along with its
        // slot.
        std::unique_ptr<T> r = std::move(*item);
        table.erase(SlotId::unpack(id));
        return r;
    }
    template <class F> void for_each(F&& f)
    {
        table.for_each([&](SlotId, std::unique_ptr<T>& item) { f(*item); });
    }
};

namespace
{
BodyRec* rec_of(const btCollisionObject* o)
{
    return static_cast<BodyRec*>(o->getUserPointer());
}

// [SECTION] Filtering
// Layers first, then who may touch whom: parts of one rigid body never; solid pairs need a
// dynamic side; a trigger needs a rigid body (kinematic or dynamic) on one side.
bool interacts(const btCollisionObject* a, const btCollisionObject* b)
{
    const BodyRec* ra = rec_of(a);
    const BodyRec* rb = rec_of(b);
    if (!ra || !rb)
        return true; // a query's own probe
    // Group 0 is tested first, or two bodies without a group would count as parts of the same one.
    if (ra->group && ra->group == rb->group)
        return false;
    // Both directions must agree: each side's layers have to appear in the other's mask. A body
    // with parts on several layers passes here if one of them matches.
    if (!(ra->filter_group & rb->filter_mask) || !(rb->filter_group & ra->filter_mask))
        return false;
    // Two static triggers never report each other, but a static trigger and a kinematic body do,
    // though neither is moved by forces.
    if (ra->trigger || rb->trigger)
        return ra->kind != BodyKind::Static || rb->kind != BodyKind::Static;
    return ra->kind == BodyKind::Dynamic || rb->kind == BodyKind::Dynamic;
}

class PairFilter final : public btOverlapFilterCallback
{
public:
    // Asked when two boxes start to overlap, and the answer holds while they do. A change to
    // anything interacts() reads, such as kind or layers, therefore needs the body taken out of
    // the world and put back.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        return interacts(static_cast<const btCollisionObject*>(p0->m_clientObject),
                         static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

class Dispatcher final : public btCollisionDispatcher
{
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    void reserve(int manifolds) { m_manifoldsPtr.reserve(manifolds); }
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override
    {
        // Two sleeping bodies need no new contact work. Triggers and kinematic bodies are kept
        // awake by apply_kind_flags, so they are still tested against sleeping ones.
        if (!a->isActive() && !b->isActive())
            return false;
        if (!a->checkCollideWith(b) || !b->checkCollideWith(a))
            return false; // joined by a joint
        return interacts(a, b);
    }
};

// Bullet's solver as it is, with its step lists grown ahead: each reaching a new high in the
// middle of a fight would take a block from the heap.
class Solver final : public btSequentialImpulseConstraintSolver
{
public:
    void reserve(const PhysicsCapacity& c)
    {
        m_tmpSolverBodyPool.reserve(c.expected_bodies + 1); // and the fixed body
        m_tmpSolverContactConstraintPool.reserve(c.expected_contacts);
        m_tmpSolverContactFrictionConstraintPool.reserve(c.expected_contacts); // one a point
        m_orderTmpConstraintPool.reserve(c.expected_contacts);
        m_orderFrictionConstraintPool.reserve(c.expected_contacts);
        m_tmpSolverNonContactConstraintPool.reserve(c.expected_joint_rows);
        m_orderNonContactConstraintPool.reserve(c.expected_joint_rows);
        m_tmpConstraintSizesPool.reserve(c.expected_joints);
    }
};

class DynamicsWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void reserve(const PhysicsCapacity& c)
    {
        m_constraints.reserve(c.expected_joints);
        m_sortedConstraints.reserve(c.expected_joints); // sorted by island at each step
        m_nonStaticRigidBodies.reserve(c.expected_bodies);
        // The island finder sizes this to the bodies at each step; its room stays.
        getSimulationIslandManager()->getUnionFind().allocate(c.expected_bodies);
    }
};

// Only the ratios between the parts of one body matter. A capsule of height 2 and radius 0.5 has a
// cylinder 1 long: 0.785 plus 1.571 / 3 = 0.524 for the two caps, about 1.31.
float shape_volume(const ShapeDesc& s)
{
    switch (s.kind)
    {
    case ShapeKind::Box:
        return s.size.x * s.size.y * s.size.z;
    case ShapeKind::Sphere:
        return 4.18879f * s.radius * s.radius * s.radius;
    case ShapeKind::Capsule: {
        float cyl = std::max(0.0f, s.height - 2 * s.radius);
        return 3.14159f * s.radius * s.radius * cyl + 4.18879f * s.radius * s.radius * s.radius;
    }
    default:
        return 1.0f; // hulls: weighted like a unit box; their inertia comes from their bounds
    }
}

// Bullet's damping multiplies by (1 − d)^step; we want (1 − drag·step) per fixed step.
float damping_for(float drag, float step)
{
    if (drag <= 0 || step <= 0)
        return 0;
    // The share of velocity left after one step. Drag 0.05 with a step of 0.02 keeps 0.999; raised
    // to 1 / 0.02 = 50 that is about 0.951, so the damping is 0.049 and Bullet's power of 0.02
    // leads back to 0.999.
    float keep = 1.0f - drag * step;
    // From drag * step = 1 upwards nothing is left, as with drag 50 at a step of 0.02. A negative
    // base would also make pow return NaN.
    if (keep <= 0)
        return 1;
    return std::clamp(1.0f - std::pow(keep, 1.0f / step), 0.0f, 1.0f);
}

btVector3 freeze_factor(uint32_t c, uint32_t x, uint32_t y, uint32_t z)
{
    // 0 on a frozen axis and 1 on a free one: with the x and z bits set the result is (0, 1, 0),
    // ready to multiply a velocity.
    return {c & x ? 0.0f : 1.0f, c & y ? 0.0f : 1.0f, c & z ? 0.0f : 1.0f};
}
} // namespace

// [SECTION] Impl
struct PhysicsWorld::Impl
{
    // The world keeps pointers to the configuration, dispatcher, broadphase and solver, so they
    // are declared before it: built first and destroyed last.
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    Solver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    LayerSettings layers;
    float step = 0.02f;
    uint32_t next_part_id = 1;

    Slots<BodyRec> bodies;
    Slots<JointRec> joints;
    std::vector<std::unique_ptr<BodyRec>> spare_bodies; // destroyed, for the next bodies made
    std::vector<JointId> joint_scratch;

    std::vector<BodyId> moved;
    std::vector<Touch> begun;
    // Must stay sorted and free of duplicates, because collect_touches searches it by halves.
    std::vector<uint64_t> touching; // sorted pair keys of the last step
    struct Pending
    {
        uint64_t key;
        uint32_t index; // into `begun_scratch`
    };
    // Runs in parallel with `pending`: entry i of one describes entry i of the other.
    std::vector<Touch> scratch;
    std::vector<uint64_t> scratch_keys;
    std::vector<Pending> pending;
    std::vector<Pending> order;    // scratch of collect_touches
    std::vector<uint8_t> reported; // scratch of collect_touches
    std::vector<btScalar> masses;  // scratch of place_compound_children

    Impl()
    {
        world.setGravity({0, kGravity, 0});
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    }

    ~Impl()
    {
        // Bodies and joints are declared after the world and so are destroyed before it. They
        // leave it here, constraints first, or Bullet's own destructor would walk pointers to
        // freed bodies.
        joints.for_each([&](JointRec& j) {
            if (j.in_world)
                world.removeConstraint(j.constraint.get());
        });
        bodies.for_each([&](BodyRec& b) {
            if (b.in_world)
                world.removeRigidBody(b.body.get());
        });
    }

    BodyRec* find(BodyId id) const { return bodies.find(id); }
    BodyRec& get(BodyId id) const
    {
        // For ids that must be alive. Where a stale id is allowed, as in destroy_body or a query's
        // ignored body, find() is used and its null is checked.
        BodyRec* r = find(id);
        GW_ASSERT(r, "the physics subsystem used a body id after destroying it");
        return *r;
    }
    JointRec* find_joint(JointId id) const { return joints.find(id); }

    void refresh_filter(BodyRec& r)
    {
        r.filter_group = 0;
        r.filter_mask = 0;
        // The union over the parts: layers 3 and 5 give the group 8 | 32 = 40. A body without
        // parts gets 0 for both and so meets nothing.
        for (const PartRec& p : r.parts)
        {
            r.filter_group |= layer_bit(p.layer);
            r.filter_mask |= static_cast<int>(layers.collision_mask(p.layer & 31));
        }
    }

    void add_to_world(BodyRec& r)
    {
        GW_ASSERT(!r.in_world, "a body added to the physics world twice");
        refresh_filter(r);
        // The body's user pointer must be set by now, since the pair filter takes an object
        // without a record for a query probe and lets it through.
        world.addRigidBody(r.body.get(), r.filter_group, r.filter_mask);
        r.in_world = true;
        // Follows the entry into the world because the body ignores the world's gravity and
        // carries its own.
        apply_gravity(r);
        for (JointId j : r.joints)
            sync_joint(*find_joint(j));
    }

    void remove_from_world(BodyRec& r)
    {
        GW_ASSERT(r.in_world, "a body taken out of the physics world that was not in it");
        // Constraints leave before their body, or the solver would go on working on a body the
        // world no longer steps. Their records stay, and sync_joint puts them back.
        for (JointId j : r.joints)
        {
            JointRec& jr = *find_joint(j);
            if (jr.in_world)
            {
                world.removeConstraint(jr.constraint.get());
                jr.in_world = false;
            }
        }
        world.removeRigidBody(r.body.get());
        r.in_world = false;
    }

    void sync_joint(JointRec& j)
    {
        BodyRec* a = find(j.a);
        BodyRec* b = j.b ? find(j.b) : nullptr;
        // A joint is in the world exactly while its bodies are, the second counting only if there
        // is one. So whichever body enters last brings the joint in.
        bool want = a && a->in_world && (!j.b || (b && b->in_world));
        if (want && !j.in_world)
            world.addConstraint(j.constraint.get(), true);
        else if (!want && j.in_world)
            world.removeConstraint(j.constraint.get());
        j.in_world = want;
    }

    void apply_gravity(BodyRec& r)
    {
        // Other kinds have no mass in Bullet, so gravity would mean nothing to them. The mass must
        // be set first, as Bullet stores gravity as a force made from it.
        if (r.kind == BodyKind::Dynamic && !r.trigger)
            r.body->setGravity({0, r.use_gravity ? kGravity : 0.0f, 0});
    }

    void apply_damping(BodyRec& r)
    {
        r.body->setDamping(damping_for(r.drag, step), damping_for(r.angular_drag, step));
    }

    void apply_constraints(BodyRec& r)
    {
        uint32_t c = r.constraints;
        btVector3 lin = freeze_factor(c, kFreezePositionX, kFreezePositionY, kFreezePositionZ);
        btVector3 ang = freeze_factor(c, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ);
        r.body->setLinearFactor(lin);
        r.body->setAngularFactor(ang);
        // The factors only scale later changes, so speed the body already has along a frozen axis
        // is removed here. Unfreezing the axis does not bring it back.
        r.body->setLinearVelocity(r.body->getLinearVelocity() * lin);
        r.body->setAngularVelocity(r.body->getAngularVelocity() * ang);
    }

    // Fast small bodies sweep a sphere that fits inside them once a step moves them further
    // than that sphere's radius, so a projectile cannot pass a thin door between two steps.
    void apply_ccd(BodyRec& r)
    {
        if (r.kind != BodyKind::Dynamic || r.trigger)
        {
            // A threshold of 0 turns the sweep off in Bullet.
            r.body->setCcdMotionThreshold(0);
            return;
        }
        btVector3 lo, hi;
        r.shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = hi - lo;
        // Half the thinnest side of the shape's box. With a thinnest side of 0.1 the threshold is
        // 0.05 and the swept sphere's radius 0.04, so at a step of 0.02 the sweep starts above 2.5
        // units per second.
        float inner = 0.5f * std::max(kMinExtent, std::min({ext.x(), ext.y(), ext.z()}));
        r.body->setCcdMotionThreshold(inner);
        r.body->setCcdSweptSphereRadius(inner * 0.8f);
    }

    std::unique_ptr<btCollisionShape> make_shape(BodyRec& r, const ShapeDesc& s, bool can_concave)
    {
        switch (s.kind)
        {
        case ShapeKind::Box: {
            // Bullet wants half sizes, and a mirrored scale may have left a side negative. The
            // margin set below is a fifth of the thinnest half side, at most 0.04: a box 0.1 thick
            // gets 0.01, a unit box 0.04.
            btVector3 half = bt(glm::max(glm::abs(s.size), vec3(kMinExtent)) * 0.5f);
            auto box = std::make_unique<btBoxShape>(half);
            // Bullet's box margin lies inside the extents: keep it small against thin boxes.
            box->setMargin(std::min(0.04f, 0.2f * half[half.minAxis()]));
            return box;
        }
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(std::max(kMinExtent, s.radius));
        case ShapeKind::Capsule: {
            float radius = std::max(kMinExtent, s.radius);
            // Bullet's height leaves out the caps: height 2 with radius 0.5 gives 1. A capsule
            // shorter than its diameter becomes a sphere.
            float cyl = std::max(0.0f, s.height - 2 * radius);
            if (s.direction == 0)
                return std::make_unique<btCapsuleShapeX>(radius, cyl);
            if (s.direction == 2)
                return std::make_unique<btCapsuleShapeZ>(radius, cyl);
            return std::make_unique<btCapsuleShape>(radius, cyl);
        }
        case ShapeKind::TriangleMesh:
            if (can_concave && !s.triangles.empty())
            {
                auto mesh = std::make_unique<btTriangleMesh>();
                // Indices left over after the last full triple are ignored, and an index beyond
                // the points stands for the local origin, so bad mesh data cannot read past the
                // array.
                for (size_t i = 0; i + 2 < s.triangles.size(); i += 3)
                {
                    auto at = [&](size_t k) {
                        uint32_t v = s.triangles[k];
                        return v < s.points.size() ? bt(s.points[v]) : btVector3(0, 0, 0);
                    };
                    mesh->addTriangle(at(i), at(i + 1), at(i + 2));
                }
                auto tri = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
                tri->setLocalScaling(bt(s.mesh_scale));
                // Moving the pointer leaves the mesh at its address, so the shape built on it
                // above stays valid.
                r.meshes.push_back(std::move(mesh));
                return tri;
            }
            [[fallthrough]];
        case ShapeKind::ConvexHull: {
            // The points go in without refreshing the bounds each time; one recalculation
            // afterwards covers them all. An empty mesh gets a single point at the origin, so the
            // hull is never without vertices.
            auto hull = std::make_unique<btConvexHullShape>();
            for (vec3 p : s.points)
                hull->addPoint(bt(p), false);
            if (s.points.empty())
                hull->addPoint({0, 0, 0}, false);
            hull->recalcLocalAabb();
            hull->setLocalScaling(bt(s.mesh_scale));
            hull->setMargin(0.01f);
            return hull;
        }
        }
        return nullptr;
    }

    // Builds the shape of `parts` with its centre of mass and principal axes at `offset`. One
    // part is used as it is, at its own pose; several form a compound.
    void build_shape(BodyRec& r, std::span<const PartDesc> parts)
    {
        // The old shapes are freed here while a live body may still point at them. reshape()
        // therefore takes the body out of the world first and gives it the new shape straight
        // afterwards.
        r.parts.clear();
        r.child_shapes.clear();
        r.meshes.clear();
        r.compound.reset();
        // Bullet does not simulate a moving concave mesh, so a dynamic body gets hulls. Triggers
        // are let through below whatever their number of parts, since they push nothing.
        bool can_concave = r.kind != BodyKind::Dynamic && parts.size() == 1;
        for (const PartDesc& p : parts)
        {
            if (p.shape.kind == ShapeKind::TriangleMesh && !can_concave && !r.trigger)
                log_warning("physics: a non-convex mesh collider needs a static or kinematic body "
                            "of its own; it collides as its convex hull");
            // The floor keeps the total volume above zero, which place_compound_children divides
            // by.
            r.parts.push_back({p.id, p.layer, p.user, std::max(1e-6f, shape_volume(p.shape))});
            r.child_shapes.push_back(make_shape(r, p.shape, can_concave || r.trigger));
        }
        // Kinematic bodies get an inertia too, though Bullet is not given it yet: set_kind can
        // make them dynamic without building the shape again.
        bool massive = r.kind != BodyKind::Static && !r.trigger;
        r.offset.setIdentity();
        r.local_inertia = {0, 0, 0};
        if (parts.empty())
        {
            // A body without colliders still falls; it touches nothing.
            r.child_shapes.push_back(std::make_unique<btEmptyShape>());
            r.shape = r.child_shapes[0].get();
            // The inertia of a solid unit cube, mass / 6 about each axis, so that torques have
            // something to work against. Mass 3 gives 0.5.
            if (massive)
                r.local_inertia = btVector3(1, 1, 1) * (r.mass / 6.0f);
            return;
        }
        if (parts.size() == 1)
        {
            // The body's frame is the collider's own frame, so its centre of mass lies at the
            // part's pose and no compound is needed to shift the shape.
            r.offset = bt(parts[0].position, parts[0].rotation);
            r.shape = r.child_shapes[0].get();
            if (massive)
                r.shape->calculateLocalInertia(r.mass, r.local_inertia);
            return;
        }
        r.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
        r.shape = r.compound.get();
        for (size_t i = 0; i < parts.size(); ++i)
            r.compound->addChildShape(bt(parts[i].position, parts[i].rotation),
                                      r.child_shapes[i].get());
        place_compound_children(r);
    }

    // The compound's children are at their poses relative to the origin: finds the centre of
    // mass and principal axes (uniform density over the colliders) and puts the children
    // relative to it.
    void place_compound_children(BodyRec& r)
    {
        // Expects origin-relative children and leaves them relative to the centre of mass. It must
        // not run twice on the same children: set_part_poses writes every pose afresh before
        // calling it.
        btCompoundShape& c = *r.compound;
        int n = c.getNumChildShapes();
        r.offset.setIdentity();
        r.local_inertia = {0, 0, 0};
        if (r.kind != BodyKind::Static && !r.trigger)
        {
            float total = 0;
            for (const PartRec& p : r.parts)
                total += p.volume;
            masses.clear();
            // The mass is shared out by volume: mass 6 over volumes 1 and 2 gives 2 and 4. Bullet
            // derives the centre and the axes from these shares.
            for (const PartRec& p : r.parts)
                masses.push_back(r.mass * p.volume / total);
            c.calculatePrincipalAxisTransform(masses.data(), r.offset, r.local_inertia);
        }
        // Takes the offset out of each child, so origin * offset * child lands where origin *
        // child was before. For static bodies and triggers the offset is the identity and nothing
        // moves.
        btTransform inv = r.offset.inverse();
        for (int i = 0; i < n; ++i)
            c.updateChildTransform(i, inv * c.getChildTransform(i), false);
        // Each update above skipped the bounds, so they are brought up to date once at the end.
        c.recalculateLocalAabb();
    }

    // Changes the body's shape or offset out of the world; the origin's pose, a kinematic
    // body's goal and the velocities stay, and the body re-enters the world last.
    template <class Change> void reshape(BodyRec& r, Change&& change)
    {
        bool was_in = r.in_world;
        if (was_in)
            remove_from_world(r);
        // Taken before the change, because the change replaces the offset that the origin is
        // worked out from.
        btTransform origin = r.origin_transform();
        // A kinematic body may already be given this step's goal: it keeps heading there, or
        // it would stay where it was whenever its parts move within it.
        bool glides = r.kind == BodyKind::Kinematic || r.trigger;
        // The goal is held relative to the origin for the same reason: the old offset is removed
        // here and the new one applied below.
        btTransform goal = r.motion->target * r.offset.inverse();
        btVector3 v = r.body->getLinearVelocity(), av = r.body->getAngularVelocity();
        change(r);
        r.body->setCollisionShape(r.shape);
        btTransform t = origin * r.offset;
        r.body->setWorldTransform(t);
        // The interpolation pose moves as well, or Bullet would see the shift of the centre of
        // mass as motion.
        r.body->setInterpolationWorldTransform(t);
        r.motion->target = glides ? goal * r.offset : t;
        // Comes after the new pose, because the world-space inertia depends on the body's
        // orientation.
        apply_mass(r);
        apply_ccd(r);
        r.body->setLinearVelocity(v);
        r.body->setAngularVelocity(av);
        if (was_in)
            add_to_world(r);
        r.body->activate(true);
    }

    void apply_mass(BodyRec& r)
    {
        if (r.kind == BodyKind::Dynamic && !r.trigger)
        {
            // Inertia scales with mass; build_shape computed it for r.mass.
            r.body->setMassProps(r.mass, r.local_inertia);
        }
        else
            r.body->setMassProps(0, {0, 0, 0});
        r.body->updateInertiaTensor();
    }

    void apply_kind_flags(BodyRec& r)
    {
        // Only the three bits this method decides are cleared; other flags on the body are kept.
        int flags = r.body->getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (r.trigger)
            flags |=
                btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
        else if (r.kind == BodyKind::Kinematic)
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        else if (r.kind == BodyKind::Static)
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        r.body->setCollisionFlags(flags);
        // These move by their target and not by forces, so they must not fall asleep: a sleeping
        // one would stop following its target. The forced call is needed because the plain setter
        // refuses to leave this state.
        if (r.trigger || r.kind == BodyKind::Kinematic)
            r.body->forceActivationState(DISABLE_DEACTIVATION);
        else if (r.kind == BodyKind::Dynamic)
        {
            r.body->forceActivationState(ACTIVE_TAG);
            r.body->setDeactivationTime(0);
        }
    }

    void clamp_spin(BodyRec& r)
    {
        btVector3 w = r.body->getAngularVelocity();
        float len = w.length();
        // Shortens the spin and keeps its axis: 10 about y with a limit of 7 becomes 7 about y.
        // The test against 0 guards the division.
        if (len > r.max_angular_velocity && len > 0)
            r.body->setAngularVelocity(w * (r.max_angular_velocity / len));
    }

    void collect_touches();

    // A joint of type C with the world frames given as each body's local frame; b = 0 holds a
    // to the world where it stands now.
    template <class C>
    std::unique_ptr<C> make_joint(BodyId a, BodyId b, const btTransform& frame_a,
                                  const btTransform& frame_b)
    {
        btRigidBody& ra = *get(a).body;
        // The local frames are taken from where the bodies stand at this moment, so both must be
        // in their intended poses before a joint is made.
        btTransform fa = ra.getWorldTransform().inverse() * frame_a;
        if (!b)
            return std::make_unique<C>(ra, fa);
        btRigidBody& rb = *get(b).body;
        return std::make_unique<C>(ra, rb, fa, rb.getWorldTransform().inverse() * frame_b);
    }

    JointId add_joint(BodyId a, BodyId b, std::unique_ptr<btTypedConstraint> c)
    {
        auto j = std::make_unique<JointRec>();
        j->a = a;
        j->b = b;
        j->constraint = std::move(c);
        JointRec& jr = joints.add(std::move(j));
        get(a).joints.push_back(jr.id);
        if (b)
            get(b).joints.push_back(jr.id);
        // Enters the world at once only if its bodies are in it; otherwise add_to_world does it
        // later.
        sync_joint(jr);
        return jr.id;
    }
};

PhysicsWorld::PhysicsWorld(float fixed_step)
{
    // Also links the pool in wherever a physics world is made.
    GW_ASSERT(bullet_memory_pooled()); // Bullet's allocator was not set up before main
    impl_ = std::make_unique<Impl>();
    impl_->step = fixed_step;
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::set_layers(const LayerSettings& layers)
{
    impl_->layers = layers;
    impl_->bodies.for_each([&](BodyRec& b) {
        // Group and mask are handed to Bullet on entry, so a body has to leave and return for new
        // layers to count. Bodies outside pick them up when they enter.
        if (b.in_world)
        {
            impl_->remove_from_world(b);
            impl_->add_to_world(b);
        }
    });
}

void PhysicsWorld::reserve(const PhysicsCapacity& c)
{
    Impl& w = *impl_;
    w.solver.reserve(c);
    w.dispatcher.reserve(c.expected_contacts);
    w.world.reserve(c);
    const size_t bodies = static_cast<size_t>(c.expected_bodies);
    const size_t contacts = static_cast<size_t>(c.expected_contacts);
    const size_t joints = static_cast<size_t>(c.expected_joints);
    // A destroyed body's slot goes on the free list and its record among the spares.
    w.bodies.table.reserve(bodies);
    w.joints.table.reserve(joints);
    w.spare_bodies.reserve(kMaxSpares);
    w.joint_scratch.reserve(joints);
    w.moved.reserve(bodies);
    // A touching pair has a point at least: the touch lists never outgrow the points.
    for (std::vector<Touch>* list : {&w.begun, &w.scratch})
        list->reserve(contacts);
    for (std::vector<uint64_t>* keys : {&w.touching, &w.scratch_keys}) // swapped each step
        keys->reserve(contacts);
    w.pending.reserve(contacts);
    w.order.reserve(contacts);
    w.reported.reserve(contacts);
}

const LayerSettings& PhysicsWorld::layers() const
{
    return impl_->layers;
}
float PhysicsWorld::fixed_step() const
{
    return impl_->step;
}
uint32_t PhysicsWorld::new_part_id()
{
    return impl_->next_part_id++;
}

void PhysicsWorld::set_fixed_step(float seconds)
{
    impl_->step = seconds;
    // Damping is worked out for one step length, so each body's value is stale once the length
    // changes.
    impl_->bodies.for_each([&](BodyRec& b) { impl_->apply_damping(b); });
}

// [SECTION] Bodies
BodyId PhysicsWorld::create_body(const BodyDesc& desc, std::span<const PartDesc> parts)
{
    Impl& w = *impl_;
    std::unique_ptr<BodyRec> record;
    if (w.spare_bodies.empty())
        record = std::make_unique<BodyRec>();
    else
    {
        // A spare keeps its lists' capacity and its motion state. Its other fields still hold the
        // last body's values, so a field added to BodyRec must be set below or cleared in
        // recycle().
        record = std::move(w.spare_bodies.back());
        w.spare_bodies.pop_back();
    }
    BodyRec& r = w.bodies.add(std::move(record));
    r.kind = desc.kind;
    r.trigger = desc.trigger;
    r.group = desc.group;
    // Never zero, because Bullet reads zero mass as immovable and set_mass divides by the old
    // value.
    r.mass = std::max(1e-7f, desc.mass);
    r.drag = desc.drag;
    r.angular_drag = desc.angular_drag;
    r.use_gravity = desc.use_gravity;
    r.constraints = desc.constraints;
    r.max_angular_velocity = desc.max_angular_velocity;
    r.user = desc.user;
    w.build_shape(r, parts);

    btTransform start = bt(desc.position, desc.rotation) * r.offset;
    if (r.motion)
        r.motion->reset(r.id);
    else
        r.motion = std::make_unique<BodyMotion>(w.moved, r.id);
    // Set before the body is built: when there is a motion state, Bullet takes the starting pose
    // from it.
    r.motion->target = start;
    btRigidBody::btRigidBodyConstructionInfo ci(0, r.motion.get(), r.shape, {0, 0, 0});
    ci.m_friction = kFriction;
    ci.m_startWorldTransform = start;
    r.body = std::make_unique<btRigidBody>(ci);
    r.body->setUserPointer(&r);
    // Without this flag Bullet would write the world's gravity over the body's own each time it
    // enters, and use_gravity would be lost.
    r.body->setFlags(r.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    w.apply_kind_flags(r);
    w.apply_mass(r);
    w.apply_damping(r);
    w.apply_constraints(r);
    w.apply_ccd(r);
    // Last, because entering the world already uses the shape, flags, mass and user pointer set
    // above.
    w.add_to_world(r);
    return r.id;
}

void PhysicsWorld::destroy_body(BodyId body)
{
    Impl& w = *impl_;
    BodyRec* r = w.find(body);
    // An unknown or already destroyed id is not an error here, unlike in most methods that take a
    // body.
    if (!r)
        return;
    // destroy_joint takes each out of the body's list: walk a copy, in the list's order.
    w.joint_scratch.assign(r->joints.begin(), r->joints.end());
    for (JointId j : w.joint_scratch)
        destroy_joint(j);
    if (r->in_world)
        w.remove_from_world(*r);
    // From here the id finds nothing, even when the record lives on as a spare. Beyond kMaxSpares
    // the record is simply freed at the end of the call.
    std::unique_ptr<BodyRec> record = w.bodies.extract(body);
    if (w.spare_bodies.size() < kMaxSpares)
    {
        record->recycle();
        w.spare_bodies.push_back(std::move(record));
    }
}

bool PhysicsWorld::exists(BodyId body) const
{
    return impl_->find(body) != nullptr;
}
void* PhysicsWorld::user(BodyId body) const
{
    return impl_->get(body).user;
}
bool PhysicsWorld::in_world(BodyId body) const
{
    return impl_->get(body).in_world;
}

void PhysicsWorld::set_parts(BodyId body, std::span<const PartDesc> parts)
{
    impl_->reshape(impl_->get(body), [&](BodyRec& r) { impl_->build_shape(r, parts); });
}

void PhysicsWorld::set_part_poses(BodyId body, std::span<const PartPose> poses)
{
    impl_->reshape(impl_->get(body), [&](BodyRec& r) {
        // The caller moves the parts it built the body from, all of them.
        GW_ASSERT(poses.size() == r.parts.size());
        // Only the poses change, so the shapes, volumes and part ids stay as they are, which is
        // cheaper than set_parts. A single part has no compound: its pose is the offset itself.
        if (r.compound)
        {
            for (size_t i = 0; i < poses.size(); ++i)
                r.compound->updateChildTransform(static_cast<int>(i),
                                                 bt(poses[i].position, poses[i].rotation), false);
            impl_->place_compound_children(r);
        }
        else if (poses.size() == 1)
            r.offset = bt(poses[0].position, poses[0].rotation);
    });
}

void PhysicsWorld::set_in_world(BodyId body, bool in)
{
    BodyRec& r = impl_->get(body);
    if (in == r.in_world)
        return;
    if (in)
    {
        impl_->add_to_world(r);
        // A body that fell asleep before it was taken out would otherwise hang where it re-enters.
        r.body->activate(true);
    }
    else
        impl_->remove_from_world(r);
}

vec3 PhysicsWorld::position(BodyId body) const
{
    return gl(impl_->get(body).origin_transform().getOrigin());
}

quat PhysicsWorld::rotation(BodyId body) const
{
    return gl(impl_->get(body).origin_transform().getRotation());
}

vec3 PhysicsWorld::center_of_mass(BodyId body) const
{
    // Bullet's own transform already sits at the centre of mass, so no offset is undone here.
    return gl(impl_->get(body).body->getWorldTransform().getOrigin());
}

void PhysicsWorld::set_pose(BodyId body, vec3 position, quat rotation)
{
    BodyRec& r = impl_->get(body);
    // A jump, not a motion: pose, interpolation pose and target all change together, and the
    // velocities stay as they were. Leaving the target out would send a kinematic body back at the
    // next step.
    btTransform t = bt(position, rotation) * r.offset;
    r.body->setWorldTransform(t);
    r.body->setInterpolationWorldTransform(t);
    r.motion->target = t;
    if (r.in_world)
    {
        // Ray and overlap queries look bodies up by their boxes, so the box is refreshed now
        // instead of at the next step.
        impl_->world.updateSingleAabb(r.body.get());
        if (r.kind == BodyKind::Dynamic)
            r.body->activate(true);
    }
}

void PhysicsWorld::move_kinematic(BodyId body, vec3 position, quat rotation)
{
    BodyRec& r = impl_->get(body);
    // Only the target is set: the body gets there during the next step, and Bullet derives from
    // the distance the velocity it pushes others with. Until then position() returns the old pose.
    if (r.kind == BodyKind::Kinematic || r.trigger)
        r.motion->target = bt(position, rotation) * r.offset;
    else
        set_pose(body, position, rotation);
}

BodyKind PhysicsWorld::kind(BodyId body) const
{
    return impl_->get(body).kind;
}

void PhysicsWorld::set_kind(BodyId body, BodyKind kind)
{
    Impl& w = *impl_;
    BodyRec& r = w.get(body);
    // Static colliders become part of a new body instead (the subsystem rebuilds them).
    GW_ASSERT(kind != BodyKind::Static && r.kind != BodyKind::Static,
              "a body turned into or out of a static one: static parts join bodies instead");
    if (kind == r.kind)
        return;
    // The filter depends on the kind, so pairs formed under the old one are dropped by leaving and
    // found again on entry.
    bool was_in = r.in_world;
    if (was_in)
        w.remove_from_world(r);
    r.kind = kind;
    btTransform t = r.body->getWorldTransform();
    // The target may be old, since Bullet does not read it for dynamic bodies. Starting from the
    // present pose keeps a body that turns kinematic where it is.
    r.motion->target = t;
    r.body->setInterpolationWorldTransform(t);
    r.body->setLinearVelocity({0, 0, 0});
    r.body->setAngularVelocity({0, 0, 0});
    r.body->clearForces();
    w.apply_kind_flags(r);
    w.apply_mass(r);
    w.apply_ccd(r);
    if (was_in)
        w.add_to_world(r);
    r.body->activate(true);
}

void PhysicsWorld::set_mass(BodyId body, float mass)
{
    BodyRec& r = impl_->get(body);
    mass = std::max(1e-7f, mass);
    // Inertia grows in step with mass, so going from 2 to 6 triples it and the shape need not be
    // rebuilt.
    r.local_inertia *= mass / r.mass;
    r.mass = mass;
    impl_->apply_mass(r);
    impl_->apply_gravity(r);
}

float PhysicsWorld::mass(BodyId body) const
{
    // The mass that was asked for, also for kinematic bodies and triggers, which have none in
    // Bullet.
    return impl_->get(body).mass;
}

void PhysicsWorld::set_drag(BodyId body, float drag, float angular_drag)
{
    BodyRec& r = impl_->get(body);
    r.drag = drag;
    r.angular_drag = angular_drag;
    impl_->apply_damping(r);
}

void PhysicsWorld::set_use_gravity(BodyId body, bool use)
{
    BodyRec& r = impl_->get(body);
    r.use_gravity = use;
    impl_->apply_gravity(r);
    // A sleeping body would not notice the change until something else woke it.
    if (r.kind == BodyKind::Dynamic)
        r.body->activate(true);
}

void PhysicsWorld::set_constraints(BodyId body, uint32_t constraints)
{
    BodyRec& r = impl_->get(body);
    r.constraints = constraints;
    impl_->apply_constraints(r);
    r.body->activate(true);
}

uint32_t PhysicsWorld::constraints(BodyId body) const
{
    return impl_->get(body).constraints;
}

void PhysicsWorld::set_max_angular_velocity(BodyId body, float rad_per_s)
{
    BodyRec& r = impl_->get(body);
    r.max_angular_velocity = std::max(0.0f, rad_per_s);
    impl_->clamp_spin(r);
}

vec3 PhysicsWorld::velocity(BodyId body) const
{
    return gl(impl_->get(body).body->getLinearVelocity());
}

vec3 PhysicsWorld::angular_velocity(BodyId body) const
{
    return gl(impl_->get(body).body->getAngularVelocity());
}

void PhysicsWorld::velocities(BodyId body, vec3& linear, vec3& angular) const
{
    const btRigidBody& b = *impl_->get(body).body;
    linear = gl(b.getLinearVelocity());
    angular = gl(b.getAngularVelocity());
}

void PhysicsWorld::set_velocity(BodyId body, vec3 v)
{
    BodyRec& r = impl_->get(body);
    if (r.kind != BodyKind::Dynamic || r.trigger)
        return;
    // Writing a velocity bypasses the factors Bullet applies to forces, so frozen axes are masked
    // by hand.
    r.body->setLinearVelocity(bt(v) * r.body->getLinearFactor());
    r.body->activate(true);
}

void PhysicsWorld::set_angular_velocity(BodyId body, vec3 w)
{
    BodyRec& r = impl_->get(body);
    if (r.kind != BodyKind::Dynamic || r.trigger)
        return;
    r.body->setAngularVelocity(bt(w) * r.body->getAngularFactor());
    impl_->clamp_spin(r);
    r.body->activate(true);
}

// [SECTION] Pushes
void PhysicsWorld::add_force(BodyId body, vec3 force, ForceMode mode)
{
    BodyRec& r = impl_->get(body);
    if (r.kind != BodyKind::Dynamic || r.trigger)
        return; // pushes move only what the simulation moves
    btRigidBody& b = *r.body;
    btVector3 f = bt(force);
    switch (mode)
    {
    case ForceMode::Force:
        // Forces add up until the step uses and clears them, whereas the two modes further down
        // change the velocity immediately.
        b.applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        // Force is mass times acceleration: 3 on a body of mass 2 becomes 6, and the result no
        // longer depends on the mass.
        b.applyCentralForce(f * r.mass);
        break;
    case ForceMode::Impulse:
        b.applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor());
        break;
    }
    b.activate(true);
}

void PhysicsWorld::add_torque(BodyId body, vec3 torque, ForceMode mode)
{
    BodyRec& r = impl_->get(body);
    if (r.kind != BodyKind::Dynamic || r.trigger)
        return;
    btRigidBody& b = *r.body;
    btVector3 t = bt(torque);
    switch (mode)
    {
    case ForceMode::Force:
        b.applyTorque(t);
        break;
    case ForceMode::Acceleration: {
        // τ = I·α with I in world axes: R · diag(I_local) · Rᵀ.
        const btMatrix3x3& rot = b.getWorldTransform().getBasis();
        // The body's axes are its principal axes, so in local space the inertia is just three
        // numbers. Unrotated with inertia (1, 2, 3), an acceleration of (0, 4, 0) needs the torque
        // (0, 8, 0).
        btVector3 local = rot.transpose() * t;
        local *= r.local_inertia;
        b.applyTorque(rot * local);
        break;
    }
    case ForceMode::Impulse:
        b.applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor());
        break;
    }
    // Matters for the two modes that change the spin at once; for the others the limit is applied
    // after the step.
    impl_->clamp_spin(r);
    b.activate(true);
}

void PhysicsWorld::add_explosion_force(BodyId body, float force, vec3 center, float radius,
                                       float upwards_modifier, ForceMode mode)
{
    vec3 com = center_of_mass(body);
    vec3 d = com - center;
    float dist = glm::length(d);
    if (radius > 0 && dist > radius)
        return;
    // Falls off in a straight line from the centre: force 100 and radius 10 at distance 4 give
    // 0.6, so 60. At the edge it is 0, and a radius of 0 or less means full strength at any
    // distance.
    float scale = radius > 0 ? 1.0f - dist / radius : 1.0f;
    // The modifier lowers the centre for the direction only, which lifts the push; the fall-off
    // above still uses the real centre.
    vec3 dir = com - (center - vec3(0, upwards_modifier, 0));
    float len = glm::length(dir);
    // The centre of mass lies on the lowered centre, so there is no direction to push in.
    if (len <= 1e-6f)
        return;
    add_force(body, dir / len * (force * scale), mode);
}

bool PhysicsWorld::sleeping(BodyId body) const
{
    return impl_->get(body).body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::wake(BodyId body)
{
    impl_->get(body).body->activate(true);
}

// [SECTION] Step and touches
void PhysicsWorld::step()
{
    Impl& w = *impl_;
    w.moved.clear();
    // With 0 substeps Bullet advances exactly once by the time given and neither saves up nor
    // interpolates, so each call is one fixed step. The bodies report into `moved` meanwhile.
    w.world.stepSimulation(w.step, 0, w.step);
    // Bullet has no limit on spin of this kind, so it is applied to the bodies that have just
    // moved.
    for (BodyId id : w.moved)
        w.clamp_spin(w.get(id));
    w.collect_touches();
}

std::span<const Touch> PhysicsWorld::begun_touches() const
{
    return impl_->begun;
}
std::span<const BodyId> PhysicsWorld::moved_bodies() const
{
    // Borrowed until the next step clears the list. A body destroyed in between leaves its id
    // here, so check with exists() before using one.
    return impl_->moved;
}

// Every touching pair of parts, keyed by their ids; a key not in the last step's set began now.
void PhysicsWorld::Impl::collect_touches()
{
    begun.clear();
    scratch.clear();
    pending.clear();
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i)
    {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        if (!n)
            continue;
        const BodyRec* r0 = rec_of(m->getBody0());
        const BodyRec* r1 = rec_of(m->getBody1());
        if (!r0 || !r1)
            continue;
        // Points are merged into one touch per pair of parts within this manifold only. A second
        // manifold with the same pair adds its own entry, which is sorted out further down.
        size_t first = scratch.size();
        for (int k = 0; k < n; ++k)
        {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // A fast body's swept contact stops it short of the other side, yet the solver
            // pushed on it: that is a touch too, or a shot bounces off without a hit.
            if (pt.getDistance() > kTouchDistance && !(pt.getAppliedImpulse() > 0))
                continue;
            const PartRec* p0 = r0->part_near(pt.m_index0, pt.getPositionWorldOnA());
            const PartRec* p1 = r1->part_near(pt.m_index1, pt.getPositionWorldOnB());
            if (!p0 || !p1)
                continue;
            // Ordering the two ids gives a pair the same key whichever body Bullet lists first:
            // parts 5 and 3 make 3 << 32 | 5 both ways.
            bool flip = p1->id < p0->id; // side a is the lower part id
            uint64_t key =
                flip ? (uint64_t(p1->id) << 32 | p0->id) : (uint64_t(p0->id) << 32 | p1->id);
            Touch* t = nullptr;
            for (size_t s = first; s < scratch.size(); ++s)
                if (pending[s].key == key)
                    t = &scratch[s];
            if (!t)
            {
                pending.push_back({key, static_cast<uint32_t>(scratch.size())});
                Touch& nt = scratch.emplace_back();
                nt.body_a = flip ? r1->id : r0->id;
                nt.body_b = flip ? r0->id : r1->id;
                nt.part_a = flip ? p1->user : p0->user;
                nt.part_b = flip ? p0->user : p1->user;
                nt.trigger = r0->trigger || r1->trigger;
                t = &nt;
            }
            // Bullet keeps up to four points in a manifold, which is as many as a touch takes.
            if (t->point_count < 4)
            {
                vec3 normal = gl(pt.m_normalWorldOnB); // from body1 towards body0
                ContactPoint& cp = t->points[t->point_count++];
                cp.point = gl((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                // With the sides swapped the normal turns too, so it points from side b towards
                // side a in either case.
                cp.normal = flip ? -normal : normal;
                cp.separation = pt.getDistance();
            }
        }
    }
    // Keys sorted for the set difference; begun touches keep manifold order (deterministic).
    scratch_keys.clear();
    for (const Pending& p : pending)
        scratch_keys.push_back(p.key);
    // By key, then manifold order: what a stable sort by key gives, without its buffer.
    order.assign(pending.begin(), pending.end());
    std::sort(order.begin(), order.end(), [](const Pending& a, const Pending& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    reported.assign(scratch.size(), 0);
    uint64_t last = 0;
    bool have_last = false;
    for (const Pending& p : order)
    {
        if (have_last && p.key == last)
            continue; // the same pair in a second manifold
        have_last = true;
        last = p.key;
        // A pair that parts for even one step is missing from `touching` and will be reported
        // again when it meets.
        if (!std::binary_search(touching.begin(), touching.end(), p.key))
            reported[p.index] = true;
    }
    for (size_t i = 0; i < scratch.size(); ++i)
        if (reported[i])
            begun.push_back(scratch[i]);
    std::sort(scratch_keys.begin(), scratch_keys.end());
    scratch_keys.erase(std::unique(scratch_keys.begin(), scratch_keys.end()), scratch_keys.end());
    // This step's set becomes the one to compare with next time, and the old buffer is kept for
    // reuse, so neither list has to allocate again.
    touching.swap(scratch_keys);
}

// [SECTION] Queries
namespace
{
class RayCallback final : public btCollisionWorld::ClosestRayResultCallback
{
public:
    RayCallback(const btVector3& from, const btVector3& to, uint32_t mask,
                const btCollisionObject* ignore, bool hit_triggers)
        : ClosestRayResultCallback(from, to), mask_(mask), ignore_(ignore),
          hit_triggers_(hit_triggers)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Tests the whole body: its group holds the layers of all its parts, so a body may pass
        // here and still be turned down part by part in addSingleResult.
        if (o == ignore_ || (!hit_triggers_ && rec_of(o) && rec_of(o)->trigger))
            return false;
        return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask_) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override
    {
        const BodyRec* rec = rec_of(r.m_collisionObject);
        const PartRec* part =
            rec ? rec->part_at(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0)
                : nullptr;
        // Returning the fraction unchanged leaves the ray as long as it was, so it can still hit
        // something behind the part that was passed over.
        if (!part || !(mask_ & (1u << (part->layer & 31))))
            return m_closestHitFraction; // another part of a mixed-layer body
        // Bullet reports a hit only if it is nearer than the last accepted one, so the final value
        // belongs to the closest hit.
        hit_part = part;
        return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
    }
    const PartRec* hit_part = nullptr;

private:
    uint32_t mask_;
    const btCollisionObject* ignore_;
    bool hit_triggers_;
};

class OverlapCallback final : public btCollisionWorld::ContactResultCallback
{
public:
    OverlapCallback(const btCollisionObject* probe, uint32_t mask, std::vector<QueryPart>& out)
        : probe_(probe), mask_(mask), out_(&out)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return proxy->m_clientObject != probe_ &&
               (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask_) != 0;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override
    {
        // Bullet also reports points that are merely near; a positive distance means the shapes do
        // not overlap yet.
        if (cp.getDistance() > 0)
            return 0;
        // Bullet may put the probe on either side, and the part index has to come from the other
        // one.
        bool probe_first = w0->getCollisionObject() == probe_;
        const btCollisionObject* other =
            probe_first ? w1->getCollisionObject() : w0->getCollisionObject();
        const BodyRec* rec = rec_of(other);
        const PartRec* part = rec ? rec->part_at(probe_first ? index1 : index0) : nullptr;
        if (!part || !(mask_ & (1u << (part->layer & 31))))
            return 0;
        // One part can give several contact points but is listed once. The list is not cleared, so
        // parts the caller already had in it are not added again either.
        for (const QueryPart& q : *out_)
            if (q.part == part->user && q.body == rec->id)
                return 0;
        out_->push_back({rec->id, part->user});
        return 0;
    }

private:
    const btCollisionObject* probe_;
    uint32_t mask_;
    std::vector<QueryPart>* out_;
};
} // namespace

std::optional<RayHit> PhysicsWorld::raycast(vec3 origin, vec3 direction, float max_distance,
                                            uint32_t mask, BodyId ignore, bool hit_triggers) const
{
    float len = glm::length(direction);
    // Written as negations so that NaN fails the test too. Only a direction without length or a
    // range of 0 or less ends here, as the direction need not be normalized.
    if (!(len > 1e-9f) || !(max_distance > 0))
        return std::nullopt;
    // An infinite range times a zero component of the direction would be NaN and spoil the end
    // point.
    if (!std::isfinite(max_distance))
        max_distance = 1e6f; // "no limit": far beyond any scene

    vec3 dir = direction / len;
    btVector3 from = bt(origin), to = bt(origin + dir * max_distance);
    // A stale id to ignore is no error: it finds nothing, and the ray then ignores nobody.
    const BodyRec* skip = ignore ? impl_->find(ignore) : nullptr;
    RayCallback cb(from, to, mask, skip ? skip->body.get() : nullptr, hit_triggers);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hit_part)
        return std::nullopt;
    RayHit hit;
    hit.point = gl(cb.m_hitPointWorld);
    hit.normal = glm::normalize(gl(cb.m_hitNormalWorld));
    // The fraction runs along the range actually used: 0.25 of 40 is a distance of 10.
    hit.distance = cb.m_closestHitFraction * max_distance;
    hit.body = rec_of(cb.m_collisionObject)->id;
    hit.part = cb.hit_part->user;
    return hit;
}

void PhysicsWorld::overlap_sphere(vec3 center, float radius, uint32_t mask,
                                  std::vector<QueryPart>& out) const
{
    btSphereShape sphere(std::max(kMinExtent, radius));
    // The probe lives only for this call and never joins the world. It has no user pointer, so the
    // filter recognises it as a query.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(bt(center, quat(1, 0, 0, 0)));
    OverlapCallback cb(&probe, mask, out);
    impl_->world.contactTest(&probe, cb);
}

// [SECTION] Joints
namespace
{
// A frame with x along `x` and y as close to `y` as possible.
btTransform axis_frame(vec3 anchor, vec3 x, vec3 y)
{
    vec3 ax = glm::length(x) > 1e-6f ? glm::normalize(x) : kRight;
    vec3 az = glm::cross(ax, y);
    // x and y are parallel or y has no length, so another helper is crossed in, chosen so that it
    // is not nearly parallel to x itself.
    if (glm::length(az) < 1e-6f)
        az = glm::cross(ax, std::abs(ax.y) < 0.9f ? kUp : kForward);
    az = glm::normalize(az);
    // Straightens y: for x = (1, 0, 0) and y = (1, 1, 0), z is (0, 0, 1) and y becomes (0, 1, 0).
    vec3 ay = glm::cross(az, ax);
    // Bullet takes the matrix row by row, so each axis ends up as a column.
    btMatrix3x3 basis(ax.x, ay.x, az.x, ax.y, ay.y, az.y, ax.z, ay.z, az.z);
    return btTransform(basis, bt(anchor));
}
} // namespace

JointId PhysicsWorld::create_ball_joint(BodyId a, BodyId b, vec3 anchor, vec3 twist_axis,
                                        vec3 swing_axis, const BallJointLimits& limits)
{
    Impl& w = *impl_;
    // Bullet's twist limit is symmetric: turn the frames to the middle of [low, high].
    float mid = 0.5f * (limits.low_twist + limits.high_twist) * kDegToRad;
    float span = 0.5f * std::abs(limits.high_twist - limits.low_twist) * kDegToRad;
    btTransform world_frame = axis_frame(anchor, twist_axis, swing_axis);
    btTransform turned = world_frame;
    turned.setRotation(world_frame.getRotation() * btQuaternion(btVector3(1, 0, 0), mid));
    auto c = w.make_joint<btConeTwistConstraint>(a, b, turned, world_frame);
    c->setLimit(std::max(0.0f, limits.swing1) * kDegToRad,
                std::max(0.0f, limits.swing2) * kDegToRad, span);
    return w.add_joint(a, b, std::move(c));
}

JointId PhysicsWorld::create_hinge_joint(BodyId a, BodyId b, vec3 anchor, vec3 axis,
                                         bool use_limits, float min_degrees, float max_degrees)
{
    Impl& w = *impl_;
    // The hinge turns about the frame's z axis.
    vec3 az = glm::length(axis) > 1e-6f ? glm::normalize(axis) : kRight;
    // Any direction square to the axis will do for x; the second helper serves axes that run
    // mostly along y, where the first would give a cross product near zero.
    vec3 ax = glm::cross(std::abs(az.y) < 0.9f ? kUp : kForward, az);
    // With y set to z cross x, axis_frame works its z out as exactly the hinge axis.
    btTransform world_frame = axis_frame(anchor, ax, glm::cross(az, ax));
    auto c = w.make_joint<btHingeConstraint>(a, b, world_frame, world_frame);
    // Without this call the hinge keeps Bullet's default and turns freely.
    if (use_limits)
        c->setLimit(min_degrees * kDegToRad, max_degrees * kDegToRad);
    return w.add_joint(a, b, std::move(c));
}

void PhysicsWorld::destroy_joint(JointId joint)
{
    Impl& w = *impl_;
    JointRec* j = w.find_joint(joint);
    if (!j)
        return;
    // The world and both bodies' lists let go of the joint before its record is freed, since
    // add_to_world and remove_from_world follow those lists without checking for missing joints.
    if (j->in_world)
        w.world.removeConstraint(j->constraint.get());
    for (BodyId id : {j->a, j->b})
        if (BodyRec* r = w.find(id))
            std::erase(r->joints, joint);
    w.joints.remove(joint);
}

bool PhysicsWorld::joint_exists(JointId joint) const
{
    return impl_->find_joint(joint) != nullptr;
}
} // namespace platform

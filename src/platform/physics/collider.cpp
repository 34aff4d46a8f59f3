/*
 * Registers the collider types' fields and ties enabled colliders to the world's Physics, which
 * reads shape() to build their Bullet shapes and to notice later changes.
 */
#include "platform/physics/collider.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/mesh/mesh.h"
#include "platform/physics/physics.h"

namespace platform
{
GW_COMPONENT(BoxCollider)
{
    GW_FIELD(isTrigger);
    GW_FIELD(center);
    GW_FIELD(size);
}

GW_COMPONENT(SphereCollider)
{
    GW_FIELD(isTrigger);
    GW_FIELD(center);
    GW_FIELD(radius).min(0.0f);
}

GW_COMPONENT(CapsuleCollider)
{
    GW_FIELD(isTrigger);
    GW_FIELD(center);
    GW_FIELD(radius).min(0.0f);
    GW_FIELD(height).min(0.0f);
    GW_FIELD(direction).min(0).max(2);
}

GW_COMPONENT(MeshCollider)
{
    GW_FIELD(isTrigger);
    GW_FIELD(sharedMesh);
    GW_FIELD(convex);
}

void Collider::on_enable()
{
    world().subsystem<Physics>().add(*this);
}

void Collider::on_disable()
{
    if (Physics* p = world().find_subsystem<Physics>())
        p->remove(*this);
}

void Collider::on_transform_parent_changed()
{
    if (Physics* p = world().find_subsystem<Physics>())
        p->reparented(*this);
}

// The search starts at the collider's own object, so a body there wins over one on an ancestor,
// and a body outside physics is passed over. Physics::owner_of walks the same way when it assigns
// parts, so the two have to agree.
Rigidbody* Collider::attached_rigidbody() const
{
    for (const Object* o = &object(); o; o = o->parent())
        if (Rigidbody* rb = o->get_component<Rigidbody>(); rb && rb->in_physics())
            return rb;
    return nullptr;
}

ColliderShape MeshCollider::shape() const
{
    const MeshData* mesh = nullptr;
    // A name wins even when it is unknown: the mesh is then null and the object's MeshSource is
    // not asked.
    if (!sharedMesh.empty())
        mesh = builtin_mesh(sharedMesh);
    else if (const MeshSource* r = get_component<MeshSource>())
        mesh = r->mesh_data();
    return {.kind = convex ? ShapeKind::ConvexHull : ShapeKind::TriangleMesh, .mesh = mesh};
}
} // namespace platform

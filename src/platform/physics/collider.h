// Colliders: box, sphere, capsule and mesh shapes on an object. A collider belongs to the nearest
// rigid body on its object or its ancestors; without one it is static. Triggers report touches
// but never push.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

#include <span>
#include <string>

namespace platform
{
class Rigidbody;
struct MeshData;
struct ColliderEntry; // the physics subsystem's record of a collider in the world

// A shape as its component describes it, before the object's scale.
struct ColliderShape
{
    ShapeKind kind = ShapeKind::Box;
    vec3 size{1, 1, 1};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    const MeshData* mesh = nullptr;
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component
{
public:
    bool isTrigger = false;
    vec3 center{0, 0, 0}; // in the object's local space

    virtual ColliderShape shape() const = 0;
    Rigidbody* attached_rigidbody() const; // the body it moves with, or null when static
    bool in_physics() const { return entry_ != nullptr; }

protected:
    void on_enable() override;
    void on_disable() override;
    void on_transform_parent_changed() override;

private:
    friend class Physics;
    ColliderEntry* entry_ = nullptr;
};

class BoxCollider final : public Collider
{
public:
    vec3 size{1, 1, 1};
    ColliderShape shape() const override { return {.kind = ShapeKind::Box, .size = size}; }
};

class SphereCollider final : public Collider
{
public:
    float radius = 0.5f;
    ColliderShape shape() const override { return {.kind = ShapeKind::Sphere, .radius = radius}; }
};

class CapsuleCollider final : public Collider
{
public:
    float radius = 0.5f;
    float height = 2.0f; // end to end
    int direction = 1;   // 0 x, 1 y, 2 z
    ColliderShape shape() const override
    {
        return {
            .kind = ShapeKind::Capsule, .radius = radius, .height = height, .direction = direction};
    }
};

// A built-in mesh by name; empty takes the mesh of the object's MeshRenderer. A non-convex mesh
// suits only static and kinematic bodies; a dynamic body treats it as its convex hull.
class MeshCollider final : public Collider
{
public:
    std::string sharedMesh;
    bool convex = false;
    ColliderShape shape() const override;
};
} // namespace platform

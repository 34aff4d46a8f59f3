// Joints for ragdoll limbs: a ball joint with twist and swing limits and a hinge with optional
// limits, between this object's rigid body and `connectedBody` (none: the world).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/physics_world.h"

namespace platform
{
class Rigidbody;
struct JointEntry;

class Joint : public Component
{
public:
    Ref<Rigidbody> connectedBody;
    vec3 anchor{0, 0, 0}; // in this object's local space
    vec3 axis{1, 0, 0};   // likewise
    bool in_physics() const;

protected:
    void on_enable() override;
    void on_disable() override;

private:
    friend class Physics;
    virtual JointId create(PhysicsWorld& w, BodyId self, BodyId other) const = 0;
    JointEntry* entry_ = nullptr;
};

class CharacterJoint final : public Joint
{
public:
    vec3 swingAxis{0, 1, 0};
    float lowTwistLimit = -20.0f; // degrees
    float highTwistLimit = 70.0f;
    float swing1Limit = 40.0f;
    float swing2Limit = 40.0f;

private:
    JointId create(PhysicsWorld& w, BodyId self, BodyId other) const override;
};

struct JointLimits
{
    using gw_record_tag = void;
    float min = 0; // degrees
    float max = 0;
};

class HingeJoint final : public Joint
{
public:
    bool useLimits = false;
    JointLimits limits;

private:
    JointId create(PhysicsWorld& w, BodyId self, BodyId other) const override;
};
} // namespace platform

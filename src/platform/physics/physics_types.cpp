/*
 * One function passes the physics records, colliders, joints and the body type to GW_REGISTER one
 * after another. It takes no input and keeps no state, so a new type needs its own line here.
 */
#include "platform/physics/physics_types.h"

#include "platform/core/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace platform
{
void register_physics_types()
{
    GW_REGISTER(JointLimits);
    GW_REGISTER(PhysicsCapacity);
    GW_REGISTER(BoxCollider);
    GW_REGISTER(SphereCollider);
    GW_REGISTER(CapsuleCollider);
    GW_REGISTER(MeshCollider);
    GW_REGISTER(CharacterJoint);
    GW_REGISTER(HingeJoint);
    GW_REGISTER(Rigidbody);
    GW_REGISTER(WheelCollider);
}
} // namespace platform

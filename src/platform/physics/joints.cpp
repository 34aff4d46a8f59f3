/*
 * Registers the joint fields, hands enabled joints to Physics, and supplies the create() that its
 * structure sync calls for a joint without a live constraint.
 */
#include "platform/physics/joints.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace platform
{
GW_RECORD(JointLimits)
{
    GW_FIELD(min);
    GW_FIELD(max);
}

GW_COMPONENT(CharacterJoint)
{
    GW_FIELD(connectedBody);
    GW_FIELD(anchor);
    GW_FIELD(axis);
    GW_FIELD(swingAxis);
    // The twist limits are signed and so have no floor, unlike the swing limits: by default twist
    // runs from -20 to 70 degrees.
    GW_FIELD(lowTwistLimit);
    GW_FIELD(highTwistLimit);
    GW_FIELD(swing1Limit).min(0.0f);
    GW_FIELD(swing2Limit).min(0.0f);
}

GW_COMPONENT(HingeJoint)
{
    GW_FIELD(connectedBody);
    GW_FIELD(anchor);
    GW_FIELD(axis);
    GW_FIELD(useLimits);
    GW_FIELD(limits);
}

void Joint::on_enable()
{
    world().subsystem<Physics>().add(*this);
}

void Joint::on_disable()
{
    if (Physics* p = world().find_subsystem<Physics>())
        p->remove(*this);
}

// Anchor and axes go to world space with the transform as it stands at this call; later edits of
// the fields do not reach a joint that already exists. `other` is 0 when no body is connected.
JointId CharacterJoint::create(PhysicsWorld& w, BodyId self, BodyId other) const
{
    const Transform& t = transform();
    BallJointLimits limits{lowTwistLimit, highTwistLimit, swing1Limit, swing2Limit};
    return w.create_ball_joint(self, other, t.transform_point(anchor), t.transform_direction(axis),
                               t.transform_direction(swingAxis), limits);
}

JointId HingeJoint::create(PhysicsWorld& w, BodyId self, BodyId other) const
{
    const Transform& t = transform();
    return w.create_hinge_joint(self, other, t.transform_point(anchor), t.transform_direction(axis),
                                useLimits, limits.min, limits.max);
}
} // namespace platform

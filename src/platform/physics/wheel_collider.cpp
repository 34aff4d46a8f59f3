/*
 * Finds where a wheel sits by casting a ray down its suspension. Both public methods start from
 * the same world-space top point and down direction and share travel, so pose and grounded state
 * follow one rule; each call casts anew.
 */
#include "platform/physics/wheel_collider.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace platform
{
GW_COMPONENT(WheelCollider)
{
    GW_FIELD(center);
    GW_FIELD(radius).min(0.0f);
    GW_FIELD(suspensionDistance).min(0.0f);
}

namespace
{
// How far down the suspension the wheel's centre sits: the ground contact, or full travel.
float travel(const WheelCollider& w, vec3 top, vec3 down, bool* grounded)
{
    const Transform& t = w.transform();
    Rigidbody* body = t.object().get_component_in_parent<Rigidbody>();
    // The ray reaches the tyre's bottom at full travel. With suspension 0.3 and radius 0.5 it is
    // 0.8 long: a hit at 0.6 gives travel 0.1, one at 0.4 is clamped to 0, and a miss gives 0.3.
    auto hit = w.world().subsystem<Physics>().raycast(top, down, w.suspensionDistance + w.radius,
                                                      kAllLayers, false, body);
    if (grounded)
        *grounded = hit.has_value();
    return hit ? std::max(0.0f, hit->distance - w.radius) : w.suspensionDistance;
}
} // namespace

void WheelCollider::get_world_pose(vec3& position, quat& rotation) const
{
    vec3 top = transform().transform_point(center);
    vec3 down = -transform().up();
    position = top + down * travel(*this, top, down, nullptr);
    rotation = transform().rotation();
}

bool WheelCollider::is_grounded() const
{
    bool grounded = false;
    travel(*this, transform().transform_point(center), -transform().up(), &grounded);
    return grounded;
}
} // namespace platform

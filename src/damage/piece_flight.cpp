/*
 * Carries a piece from its vehicle into free flight. break_off_once tells the caller whether this
 * is the first break, let_go detaches the piece and frees its body, and push_every_step then keeps
 * driving that body as a routine.
 */
#include "damage/piece_flight.h"

#include "flow/slow_motion_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace game
{
void play_slow_motion()
{
    if (SlowMotionManager::instance)
        SlowMotionManager::instance->PlaySlowMotion(kSlowMotionTime, kSlowMotionValue);
    else
        platform::report_fault("a spectacular kill found no SlowMotionManager in the scene");
}

bool break_off_once(platform::MeshCollider* collider, bool& destroyed, platform::Object* blast)
{
    if (collider)
        collider->convex = true;
    if (destroyed)
        return false;
    destroyed = true;
    if (blast)
        blast->set_active(true);
    return true;
}

platform::Rigidbody& let_go(platform::Object& piece, platform::Ref<platform::Rigidbody>& body)
{
    piece.detach();
    // The new body is stored through the caller's reference, so a later call finds it and adds no
    // second one.
    if (!body)
        body = piece.add_component<platform::Rigidbody>();
    body->set_constraints(platform::kFreezeNone);
    body->set_kinematic(false); // a piece held on its vehicle by its own body is let go
    return *body;
}

platform::Routine push_every_step(platform::Ref<platform::Rigidbody> body, platform::vec3 push,
                                  platform::vec3 spin, platform::ForceMode mode)
{
    co_await platform::next_physics_step();
    // Tested again after each wait, because the body can be destroyed between steps; that ends the
    // routine.
    while (body)
    {
        body->add_force(push, mode);
        body->add_torque(spin, mode);
        co_await platform::next_physics_step();
    }
}
} // namespace game

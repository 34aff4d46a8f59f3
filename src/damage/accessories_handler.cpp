/*
 * Throws a loose accessory off its holder: one launch push, then a push repeated while the piece
 * flies. On start the body is looked up, both pushes are started as routines, and the object's
 * TimedRemoval is begun. Nothing else here ends the flight, so the registered rule reports an
 * accessory that has no TimedRemoval.
 */
#include "damage/accessories_handler.h"

#include "damage/piece_flight.h"
#include "damage/timed_removal.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/physics/rigidbody.h"

namespace game
{
using platform::vec3;

namespace
{
void check_accessory(const AccessoriesHandler& a, platform::RuleFaults& faults)
{
    if (!a.object().get_component<TimedRemoval>())
        faults.add("afterBlastForceVariables",
                   "an accessory is pushed at every step while it exists: its object needs a "
                   "TimedRemoval to end the flight");
}
} // namespace

GW_COMPONENT(AccessoriesHandler)
{
    GW_FIELD(partRb);
    GW_FIELD(blastVariables);
    GW_FIELD(afterBlastForceVariables);
    GW_OP(AddStartVelocityAndRotation);
    GW_OP(AddCountinuosVelocity);
    reg.rule(&check_accessory);
}

void AccessoriesHandler::start()
{
    // A body assigned in data wins over the object's own.
    if (!partRb)
        partRb = get_component<platform::Rigidbody>();
    AddStartVelocityAndRotation(blastVariables.velocity, blastVariables.torque);
    AddCountinuosVelocity(afterBlastForceVariables.velocity, afterBlastForceVariables.torque);
    if (TimedRemoval* removal = get_component<TimedRemoval>())
        removal->Begin();
}

platform::RoutineHandle AccessoriesHandler::AddStartVelocityAndRotation(vec3 velocity, vec3 torque)
{
    return start_routine(start_velocity(velocity, torque));
}

platform::Routine AccessoriesHandler::start_velocity(vec3 velocity, vec3 torque)
{
    let_go(object(), partRb);
    // The piece is let go before this wait and pushed after it. The body is tested again because
    // it may be gone by the time the routine resumes.
    co_await platform::end_of_frame();
    if (!partRb)
        co_return;
    partRb->add_force(velocity, platform::ForceMode::VelocityChange);
    partRb->add_torque(torque, platform::ForceMode::VelocityChange);
}

platform::RoutineHandle AccessoriesHandler::AddCountinuosVelocity(vec3 velocity, vec3 torque)
{
    return start_routine(
        push_every_step(partRb, velocity, torque, platform::ForceMode::VelocityChange));
}
} // namespace game

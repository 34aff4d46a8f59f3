// AccessoriesHandler: a loose accessory (a rider's helmet) that flies off the first time it runs,
// under the pushes set in data. It starts switched off until its holder breaks it loose; its
// TimedRemoval ends the flight.
#pragma once

#include "damage/dm_part_damage_handler.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace platform
{
class Rigidbody;
}

namespace game
{
class AccessoriesHandler final : public platform::Component
{
public:
    platform::Ref<platform::Rigidbody> partRb; // the object's own; added when missing
    DMPartDamageHandler::ForceVariables blastVariables;
    DMPartDamageHandler::ForceVariables afterBlastForceVariables; // at every physics step

    platform::RoutineHandle AddStartVelocityAndRotation(platform::vec3 velocity,
                                                        platform::vec3 torque);
    platform::RoutineHandle AddCountinuosVelocity(platform::vec3 velocity, platform::vec3 torque);

private:
    void start() override;
    platform::Routine start_velocity(platform::vec3 velocity, platform::vec3 torque);
};
} // namespace game

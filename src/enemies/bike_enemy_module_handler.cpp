/*
 * Moves an enemy bike by routines and settles its frame in the physics step. start launches the
 * run-in if the bike is to make one, and RepositionCar launches the follow routine towards a given
 * point. Both routines are handed canSetCrowdPosition, which tells whether the bike may follow its
 * point yet.
 */
#include "enemies/bike_enemy_module_handler.h"

#include "damage/destruction_module_handler.h"
#include "enemies/bike_crowd_handler.h"
#include "enemies/enemy_module_handler.h"
#include "enemies/tire_paticle_position_handler.h"
#include "enemies/vehicle_drive.h"
#include "platform/core/math.h"
#include "platform/core/world.h"

namespace game
{
GW_RECORD(BikeEnemyModuleHandler::Tuning)
{
    GW_FIELD(run_in_speed).min(0.0f);
    GW_FIELD(run_in_seconds).min(0.0f);
    GW_FIELD(follow_fraction).min(0.0f).max(1.0f);
    GW_FIELD(frame_settle).min(0.0f).max(1.0f);
}

GW_COMPONENT(BikeEnemyModuleHandler)
{
    GW_FIELD(enemyModuleHandler);
    GW_FIELD(bikeCrowdHandler);
    GW_FIELD(delayPatternTime).min(0.0f);
    GW_FIELD(targetPositionPoint);
    GW_FIELD(bikeFrameTransform);
    GW_FIELD(destructionModule);
    GW_FIELD(destroyedTire);
    GW_FIELD(tireParticleSystems);
    GW_FIELD(canSetCrowdPosition);
    GW_FIELD(stopAtStart);
    GW_FIELD(tuning);
    GW_OP(RepositionCar);
    GW_OP(ToggleTireParticle);
    GW_OP(StartParallaxMovement);
    GW_OP(LerpCrowdPointPosition);
}

void BikeEnemyModuleHandler::start()
{
    // Replaces any frame set beforehand with the first child.
    bikeFrameTransform = object().child(0);
    if (!bikeFrameTransform)
        platform::report_fault(*this, "bikeFrameTransform", "the bike has no frame (first child)");
    // Only a bike that runs in has to hold back from its point; any other may follow from the
    // start.
    if (stopAtStart)
    {
        StartParallaxMovement();
        canSetCrowdPosition = false;
    }
    else
        canSetCrowdPosition = true;
}

platform::RoutineHandle BikeEnemyModuleHandler::StartParallaxMovement()
{
    return start_routine(run_in_along_road(*this, tuning.run_in_speed, tuning.run_in_seconds,
                                           canSetCrowdPosition,
                                           [this](bool on) { ToggleTireParticle(on); }));
}

void BikeEnemyModuleHandler::RepositionCar(platform::Ref<platform::Object> target, float delay)
{
    // Delay and target are stored first because LerpCrowdPointPosition reads them from the fields.
    delayPatternTime = delay;
    targetPositionPoint = target;
    // Without this the earlier follow routine would go on moving the same bike beside the new one.
    if (follow_)
        stop_routine(follow_);
    follow_ = LerpCrowdPointPosition();
}

// The handle is kept in follow_ only when RepositionCar makes the call; a direct caller has to
// keep it to be able to stop the routine.
platform::RoutineHandle BikeEnemyModuleHandler::LerpCrowdPointPosition()
{
    return start_routine(follow_target_point(*this, delayPatternTime, targetPositionPoint,
                                             canSetCrowdPosition, tuning.follow_fraction));
}

void BikeEnemyModuleHandler::ToggleTireParticle(bool var)
{
    toggle_tire_particles(tireParticleSystems, var);
}

void BikeEnemyModuleHandler::fixed_update()
{
    // A knock shoves the frame off its rest place; it eases back a little every step.
    if (!bikeFrameTransform)
        return;
    platform::Transform& frame = bikeFrameTransform->transform();
    // The step is a fraction of what is left: at 0.01 an offset of 1 becomes 0.99, then 0.9801,
    // and about 0.37 after 100 steps.
    frame.set_local_position(
        platform::lerp(frame.local_position(), platform::vec3(0), tuning.frame_settle));
}
} // namespace game

/*
 * Makes drones one per request at fixed slots, picks one shared target a frame for them and turns
 * the slots' parent. A new drone is given its number and a pointer back to this object, and
 * GetTargetPos takes that number to say where the drone belongs. The flag canDroneFollowTargetPos
 * ties the parts together: GenerateDrones sets it, GetTargetPos can clear it, and update reports
 * an attack only while it is set.
 */
#include "player/player_drone_handler.h"

#include "enemies/enemy_crowd_handler.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "player/camera_movement.h"
#include "player/drone_shoot_handler.h"
#include "player/player_weapon_controller.h"

namespace game
{
GW_COMPONENT(PlayerDroneHandler)
{
    GW_FIELD(playerWeaponController);
    GW_FIELD(droneObj).required();
    GW_FIELD(shootTargetPos);
    GW_FIELD(droneStrartPos);
    GW_FIELD(dronTargetPos);
    GW_FIELD(isAttacking);
    GW_FIELD(canDroneFollowTargetPos);
    GW_FIELD(startPositionParent);
    GW_FIELD(droneCount);
    GW_FIELD(dronesRefs);
    GW_FIELD(enemyCrowdHandler);
    GW_FIELD(cameraMovement);
    GW_OP(GenerateDrones);
    GW_OP(InstantiateDrone);
    GW_OP(GetTargetPos);
}

namespace
{
constexpr float kSideViewRange = 7;   // world units from the car, in the side view
constexpr float kOtherViewRange = 30; // in any other view
constexpr platform::vec3 kAimAboveRoot{0, 0.5f, 0};
constexpr float kSpinRate = 20; // degrees per second about the slots' own vertical axis
} // namespace

void PlayerDroneHandler::start()
{
    playerWeaponController = object().get_component_in_parent<PlayerWeaponController>();
    dronesRefs.clear();
    enemyCrowdHandler = EnemyCrowdHandler::instance;
    cameraMovement = CameraMovement::instance;
}

void PlayerDroneHandler::update()
{
    // Without a camera the view counts as 0, which also picks the short range of 7.
    const int view = cameraMovement ? cameraMovement->cameraViewIndex : 0;
    const float range = view == 0 ? kSideViewRange : kOtherViewRange;
    shootTargetPos = enemyCrowdHandler
                         ? enemyCrowdHandler->GetEnemyPosForAttack(transform().position(), range)
                         : platform::vec3(0);
    // A zero vector means no enemy was found, so the test has to come before the aim offset is
    // added. After that line a frame without a target holds (0, 0.5, 0), and only isAttacking
    // tells it from a real point.
    isAttacking = shootTargetPos != platform::vec3(0) && canDroneFollowTargetPos;
    shootTargetPos += kAimAboveRoot;
    if (startPositionParent)
        startPositionParent->transform().rotate(platform::kUp,
                                                kSpinRate * world().time().delta_time());
}

// One drone, whatever the count asked for.
void PlayerDroneHandler::GenerateDrones(int)
{
    // With three slots, droneCount 0, 1 and 2 each make a drone and a fourth request does nothing.
    if (droneCount >= static_cast<int>(droneStrartPos.size()))
        return;
    InstantiateDrone(droneCount);
    canDroneFollowTargetPos = true;
    ++droneCount;
}

void PlayerDroneHandler::InstantiateDrone(int droneNumber)
{
    if (droneNumber < 0 || droneNumber >= static_cast<int>(droneStrartPos.size()) ||
        !droneStrartPos[static_cast<size_t>(droneNumber)] || !droneObj)
    {
        platform::report_fault(*this, "droneStrartPos", "no slot " + std::to_string(droneNumber));
        return;
    }
    const platform::Object& slot = *droneStrartPos[static_cast<size_t>(droneNumber)];
    // The position comes from the slot but the rotation from the template, so the slots' current
    // spin does not turn the new drone.
    platform::Object& drone = world().instantiate(*droneObj, slot.transform().position(),
                                                  droneObj->transform().rotation());
    dronesRefs.emplace_back(&drone);
    if (DroneShootHandler* gun = drone.get_component<DroneShootHandler>())
    {
        // The link and the number are filled in before set_active below, so they are in place when
        // the drone is switched on.
        gun->playerDroneHandler = this;
        gun->droneNumber = droneNumber;
    }
    else
        platform::report_fault(*this, "droneObj", "the drone template has no DroneShootHandler");
    drone.set_active(true);
}

platform::vec3 PlayerDroneHandler::GetTargetPos(int droneNumber)
{
    const auto i = static_cast<size_t>(droneNumber);
    if (droneNumber < 0 || i >= dronTargetPos.size() || !dronTargetPos[i])
    {
        // One drone without a follow point stops the following for all of them, and with it
        // isAttacking from the next update. GenerateDrones turns it on again while a slot is free.
        canDroneFollowTargetPos = false;
        return platform::vec3(0);
    }
    if (canDroneFollowTargetPos)
        return dronTargetPos[i]->transform().position();
    // While following is off, a drone is sent to its slot, which moves as the parent spins.
    if (i < droneStrartPos.size() && droneStrartPos[i])
        return droneStrartPos[i]->transform().position();
    return platform::vec3(0);
}
} // namespace game

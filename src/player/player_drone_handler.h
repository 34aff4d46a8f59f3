// PlayerDroneHandler: the drones around the player's car. It owns the drone slots (where a drone
// is made and waits) and their follow points under a slowly spun parent, makes one drone per
// request up to the number of slots, and picks the one target all drones shoot at each frame.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <vector>

namespace game
{
class PlayerWeaponController;
class EnemyCrowdHandler;
class CameraMovement;

class PlayerDroneHandler final : public platform::Component
{
public:
    platform::Ref<PlayerWeaponController> playerWeaponController;
    platform::Ref<platform::Object> droneObj; // the template; it carries a DroneShootHandler
    platform::vec3 shootTargetPos{0, 0, 0};
    std::vector<platform::Ref<platform::Object>> droneStrartPos; // the slots
    std::vector<platform::Ref<platform::Object>> dronTargetPos;  // per slot, its follow point
    bool isAttacking = false;
    bool canDroneFollowTargetPos = false;
    platform::Ref<platform::Object> startPositionParent;
    int droneCount = 0; // drones made so far; the next drone's number
    std::vector<platform::Ref<platform::Object>> dronesRefs;
    platform::Ref<EnemyCrowdHandler> enemyCrowdHandler;
    platform::Ref<CameraMovement> cameraMovement;

    void GenerateDrones(int count);
    void InstantiateDrone(int droneNumber);
    platform::vec3 GetTargetPos(int droneNumber);

private:
    void start() override;
    void update() override;
};
} // namespace game

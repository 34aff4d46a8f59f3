// CarCrowdHandler: a self-contained crowd of cars from one template, at its own start and target
// points. The car on the first point attacks, the first car is the player's current enemy, a car
// leaving closes the crowd up, and an emptied crowd asks the spawner for the next wave. Scenes call
// its operations; the waves place their cars themselves.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <vector>

namespace game
{
class CarModuleHandler;
class EnemyCrowdHandler;

class CarCrowdHandler final : public platform::Component
{
public:
    platform::Ref<platform::Object> enemyCarObj;                         // the car template
    std::vector<platform::Ref<platform::Object>> targetPosPoints;        // by slot
    std::vector<platform::Ref<platform::Object>> startPosPoints;         // by slot
    std::vector<platform::Ref<CarModuleHandler>> enemyCarModuleHandlers; // living cars by slot
    platform::Ref<EnemyCrowdHandler> crowdHandler;
    int viewType = 0; // camera view index the crowd is fought in
    int moduleEnemyCount = 0;

    void InstantiateCars(int count);
    void SetCarAttackPoints();
    void RemoveCarFromCrowd(platform::Ref<CarModuleHandler> enemyModuleHandler);
    platform::vec3 GetRandomCarEnemyPosition();
    platform::vec3 GetCarEnemyInRangePos(platform::vec3 origin, float range);

private:
    void start() override;
    bool told_points_ = false; // a count past the points is reported once
};
} // namespace game

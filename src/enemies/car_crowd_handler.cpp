#include "enemies/car_crowd_handler.h"

#include "enemies/car_animation_movement.h"
#include "enemies/car_module_handler.h"
#include "enemies/crowd_queries.h"
#include "enemies/enemy_crowd_handler.h"
#include "enemies/enemy_module_handler.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "player/camera_movement.h"

#include <algorithm>

namespace game
{
namespace
{
// The camera takes the crowd's view this long after the crowd is made (seconds, scaled).
constexpr float kCameraDelay = 0.5f;
// Cars start following their points one after another, this far apart (seconds, scaled).
constexpr float kFirstFollowDelay = 0.5f;
constexpr float kFollowDelayStep = 1.0f;
// A whole new crowd gives the player its first car only once the cars have come in.
constexpr float kNewCrowdEnemyDelay = 3.0f;
} // namespace

GW_COMPONENT(CarCrowdHandler)
{
    GW_FIELD(enemyCarObj);
    GW_FIELD(targetPosPoints);
    GW_FIELD(startPosPoints);
    GW_FIELD(enemyCarModuleHandlers);
    GW_FIELD(crowdHandler);
    GW_FIELD(viewType).min(0).max(1);
    GW_FIELD(moduleEnemyCount);
    GW_OP(InstantiateCars);
    GW_OP(SetCarAttackPoints);
    GW_OP(RemoveCarFromCrowd);
    GW_OP(GetRandomCarEnemyPosition);
    GW_OP(GetCarEnemyInRangePos);
}

void CarCrowdHandler::start()
{
    if (!crowdHandler)
        crowdHandler = object().get_component_in_parent<EnemyCrowdHandler>();
}

void CarCrowdHandler::InstantiateCars(int count)
{
    moduleEnemyCount = count;
    const int made = crowd_capacity(*this, count, startPosPoints, targetPosPoints, told_points_);
    enemyCarModuleHandlers = instantiate_crowd<CarModuleHandler>(
        *this, enemyCarObj, startPosPoints, made,
        [this](CarModuleHandler& car) { car.carCrowdHandler = this; });
    if (CameraMovement::instance)
        CameraMovement::instance->ChangeCameraAngle(viewType, kCameraDelay);
    SetCarAttackPoints();
}

void CarCrowdHandler::SetCarAttackPoints()
{
    for (size_t i = 0; i < enemyCarModuleHandlers.size(); ++i)
    {
        CarModuleHandler* car = enemyCarModuleHandlers[i].get();
        CarAnimationMovement* movement = car ? car->carAnimationMovement.get() : nullptr;
        if (!movement || i >= targetPosPoints.size())
            continue;
        movement->RepositionCar(targetPosPoints[i],
                                kFirstFollowDelay + kFollowDelayStep * static_cast<float>(i));
        // Only the first car may attack, and only a normal one (an open jeep never does).
        const CarModuleHandler* first = enemyCarModuleHandlers.front().get();
        movement->onAttackPoint =
            i == 0 && first && first->carAnimationMovement &&
            first->carAnimationMovement->carType == CarAnimationMovement::CarType::Normal;
    }
    if (enemyCarModuleHandlers.empty() || !enemyCarModuleHandlers.front())
    {
        set_player_enemy(nullptr, 0);
        return;
    }
    const bool whole = static_cast<int>(enemyCarModuleHandlers.size()) == moduleEnemyCount;
    set_player_enemy(enemyCarModuleHandlers.front()->enemyModuleHandler,
                     whole ? kNewCrowdEnemyDelay : 0.0f);
}

void CarCrowdHandler::RemoveCarFromCrowd(platform::Ref<CarModuleHandler> enemyModuleHandler)
{
    auto it =
        std::find(enemyCarModuleHandlers.begin(), enemyCarModuleHandlers.end(), enemyModuleHandler);
    if (!enemyModuleHandler || it == enemyCarModuleHandlers.end())
        return;
    enemyCarModuleHandlers.erase(it);
    SetCarAttackPoints(); // the others move up a slot; the new first car attacks
    if (enemyCarModuleHandlers.empty() && crowdHandler)
        crowdHandler->GenerateWave();
}

platform::vec3 CarCrowdHandler::GetRandomCarEnemyPosition()
{
    return random_unit_position(enemyCarModuleHandlers, world().random());
}

platform::vec3 CarCrowdHandler::GetCarEnemyInRangePos(platform::vec3 origin, float range)
{
    return unit_in_range_position(enemyCarModuleHandlers, origin, range);
}
} // namespace game

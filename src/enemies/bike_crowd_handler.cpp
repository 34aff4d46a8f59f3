/*
 * Makes a group of bikes from one template, sends them to their points and names the front bike as
 * the player's enemy. InstantiateBikes fills the list and then runs SetCarAttackPoints;
 * RemoveCarFromCrowd shortens the list and asks for a wave when it runs empty. The order of the
 * list matters to both: a bike's index picks its point and its delay, and the first entry is the
 * one the player faces.
 */
#include "enemies/bike_crowd_handler.h"

#include "enemies/bike_enemy_module_handler.h"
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
constexpr float kCameraDelay = 0.5f;      // seconds, scaled
constexpr float kFirstFollowDelay = 0.5f; // bikes start following one after another
constexpr float kFollowDelayStep = 1.0f;
constexpr float kNewCrowdEnemyDelay = 3.0f; // the player's first bike, once the bikes are in
} // namespace

GW_COMPONENT(BikeCrowdHandler)
{
    GW_FIELD(enemyCarObj);
    GW_FIELD(targetPosPoints);
    GW_FIELD(startPosPoints);
    GW_FIELD(enemyBikeModuleHandlers);
    GW_FIELD(crowdHandler);
    GW_FIELD(viewType).min(0).max(1);
    GW_FIELD(moduleEnemyCount);
    GW_OP(InstantiateBikes);
    GW_OP(SetCarAttackPoints);
    GW_OP(RemoveCarFromCrowd);
    GW_OP(GetRandomBikeEnemyPosition);
    GW_OP(GetBikeEnemyInRangePos);
}

void BikeCrowdHandler::start()
{
    if (!crowdHandler)
        crowdHandler = object().get_component_in_parent<EnemyCrowdHandler>();
}

void BikeCrowdHandler::InstantiateBikes(int count)
{
    // Holds the number asked for, not the number made, so that SetCarAttackPoints can tell a full
    // crowd from a short one.
    moduleEnemyCount = count;
    const int made = crowd_capacity(*this, count, startPosPoints, targetPosPoints, told_points_);
    enemyBikeModuleHandlers = instantiate_crowd<BikeEnemyModuleHandler>(
        *this, enemyCarObj, startPosPoints, made, [this](BikeEnemyModuleHandler& bike) {
            bike.stopAtStart = viewType == 0;
            bike.bikeCrowdHandler = this;
        });
    if (CameraMovement::instance)
        CameraMovement::instance->ChangeCameraAngle(viewType, kCameraDelay);
    // Has to come after the list is filled, since it hands out points and picks the enemy from it.
    SetCarAttackPoints();
}

void BikeCrowdHandler::SetCarAttackPoints()
{
    // Stops at the shorter list, so a bike without a point gets no order. Bike 0 sets off after
    // 0.5 s, bike 1 after 1.5 s and bike 2 after 2.5 s.
    for (size_t i = 0; i < enemyBikeModuleHandlers.size() && i < targetPosPoints.size(); ++i)
        if (BikeEnemyModuleHandler* bike = enemyBikeModuleHandlers[i].get())
            bike->RepositionCar(targetPosPoints[i],
                                kFirstFollowDelay + kFollowDelayStep * static_cast<float>(i));
    // With 4 asked for and 4 listed the player's enemy is set with a 3 s delay; with only 3 listed
    // there is no delay.
    const bool whole = static_cast<int>(enemyBikeModuleHandlers.size()) == moduleEnemyCount;
    set_player_enemy(enemyBikeModuleHandlers.empty() || !enemyBikeModuleHandlers.front()
                         ? nullptr
                         : enemyBikeModuleHandlers.front()->enemyModuleHandler,
                     whole ? kNewCrowdEnemyDelay : 0.0f);
}

void BikeCrowdHandler::RemoveCarFromCrowd(platform::Ref<BikeEnemyModuleHandler> enemyModuleHandler)
{
    auto it = std::find(enemyBikeModuleHandlers.begin(), enemyBikeModuleHandlers.end(),
                        enemyModuleHandler);
    // An unknown bike, such as one reported a second time, must not reach the wave request below.
    if (!enemyModuleHandler || it == enemyBikeModuleHandlers.end())
        return;
    // Later bikes move down one index, so calling SetCarAttackPoints after this would send them to
    // different points.
    enemyBikeModuleHandlers.erase(it);
    // Unlike cars, the bikes left keep their points; the player turns to the first one at once.
    set_player_enemy(enemyBikeModuleHandlers.empty() || !enemyBikeModuleHandlers.front()
                         ? nullptr
                         : enemyBikeModuleHandlers.front()->enemyModuleHandler,
                     0.0f);
    if (enemyBikeModuleHandlers.empty() && crowdHandler)
        crowdHandler->GenerateWave();
}

platform::vec3 BikeCrowdHandler::GetRandomBikeEnemyPosition()
{
    return random_unit_position(enemyBikeModuleHandlers, world().random());
}

platform::vec3 BikeCrowdHandler::GetBikeEnemyInRangePos(platform::vec3 origin, float range)
{
    return unit_in_range_position(enemyBikeModuleHandlers, origin, range);
}
} // namespace game

// BikeCrowdHandler: the bikes' counterpart of the car crowd: bikes from one template at the
// crowd's own points. The first bike is the player's current enemy; a bike leaving leaves the
// others on their points; an emptied crowd asks the spawner for the next wave. Scenes call its
// operations; the waves place their bikes themselves.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <vector>

namespace game
{
class BikeEnemyModuleHandler;
class EnemyCrowdHandler;

class BikeCrowdHandler final : public platform::Component
{
public:
    platform::Ref<platform::Object> enemyCarObj;                  // the bike template
    std::vector<platform::Ref<platform::Object>> targetPosPoints; // by slot
    std::vector<platform::Ref<platform::Object>> startPosPoints;  // by slot
    std::vector<platform::Ref<BikeEnemyModuleHandler>> enemyBikeModuleHandlers;
    platform::Ref<EnemyCrowdHandler> crowdHandler;
    int viewType = 0; // camera view index; only a side-view crowd's bikes run in
    int moduleEnemyCount = 0;

    void InstantiateBikes(int count);
    void SetCarAttackPoints();
    void RemoveCarFromCrowd(platform::Ref<BikeEnemyModuleHandler> enemyModuleHandler);
    platform::vec3 GetRandomBikeEnemyPosition();
    platform::vec3 GetBikeEnemyInRangePos(platform::vec3 origin, float range);

private:
    void start() override;
    bool told_points_ = false;
};
} // namespace game

// BikeEnemyModuleHandler: the hub on every bike root. For now it holds what the damage of a bike's
// tyres reads; the bike crowds fill in the movement.
#pragma once

#include "damage/stub_calls.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace game
{
class EnemyModuleHandler;
class DestructionModuleHandler;
class TirePaticlePositionHandler;

class BikeEnemyModuleHandler final : public platform::Component
{
public:
    platform::Ref<EnemyModuleHandler> enemyModuleHandler;
    platform::Ref<DestructionModuleHandler> destructionModule;
    std::vector<platform::Ref<platform::Object>> destroyedTire;                 // by tyre index
    std::vector<platform::Ref<TirePaticlePositionHandler>> tireParticleSystems; // by tyre index

    // The bike's movement is not built yet: the point is only noted.
    void RepositionCar(platform::Ref<platform::Object> target, float delay);

    StubCalls received;
};
} // namespace game

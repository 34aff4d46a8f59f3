// EnemyModuleHandler: the record on the root of every enemy unit. The wave spawner that owns the
// waves is not here yet: a destroyed unit is counted as a kill once and otherwise only noted.
#pragma once

#include "damage/stub_calls.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace game
{
class CarModuleHandler;
class BikeEnemyModuleHandler;

class EnemyModuleHandler final : public platform::Component
{
public:
    GW_ENUM(EnemyModuleType, Car, Bike, Humanoid);
    GW_ENUM(Difficulty, Easy, Medium, Hard);

    EnemyModuleType enemyModule = EnemyModuleType::Car;
    Difficulty difficulty = Difficulty::Easy;
    platform::Ref<CarModuleHandler> carModuleHandler;
    platform::Ref<BikeEnemyModuleHandler> bikeModuleHandler;
    bool moduleIsDestroyed = false; // kept equal to the destruction module's flag

    // The unit leaves the wave; a second call finds it gone and does nothing.
    void RemoveModuleFromCrowd();

    bool left_crowd = false;
    StubCalls received;
};
} // namespace game

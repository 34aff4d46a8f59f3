// EnemyModuleHandler: the record on the root of every enemy unit (car, bike, humanoid): its kind,
// its difficulty and the links through which the wave spawner moves it without knowing its kind.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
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
    Difficulty difficulty = Difficulty::Easy; // indexes the per-difficulty timing lists
    platform::Ref<CarModuleHandler> carModuleHandler;
    platform::Ref<BikeEnemyModuleHandler> bikeModuleHandler;
    bool moduleIsDestroyed = false; // kept equal to the destruction module's flag

    // The unit leaves its wave; the spawner ignores a second report.
    void RemoveModuleFromCrowd();
    void RepositionModule(platform::Ref<platform::Object> target, float delay);
};
} // namespace game

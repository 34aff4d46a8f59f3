/*
 * Passes a unit's requests on to whoever carries them out: leaving the wave goes to the shared
 * crowd spawner, and a move goes to the car or bike hub picked by enemyModule.
 */
#include "enemies/enemy_module_handler.h"

#include "enemies/bike_enemy_module_handler.h"
#include "enemies/car_animation_movement.h"
#include "enemies/car_module_handler.h"
#include "enemies/enemy_crowd_handler.h"
#include "platform/core/world.h"

namespace game
{
namespace
{
// The object name of a pattern's attack point: a normal car sent there attacks the player.
constexpr std::string_view kBashPoint = "BashPoint";
} // namespace

GW_COMPONENT(EnemyModuleHandler)
{
    GW_FIELD(enemyModule);
    GW_FIELD(difficulty);
    GW_FIELD(carModuleHandler);
    GW_FIELD(bikeModuleHandler);
    GW_FIELD(moduleIsDestroyed);
    GW_OP(RemoveModuleFromCrowd);
    GW_OP(RepositionModule);
}

void EnemyModuleHandler::RemoveModuleFromCrowd()
{
    // In a scene without a spawner there is no wave to leave, so the call does nothing.
    if (EnemyCrowdHandler::instance)
        EnemyCrowdHandler::instance->RemoveEnemyFromCrowd(this);
}

void EnemyModuleHandler::RepositionModule(platform::Ref<platform::Object> target, float delay)
{
    switch (enemyModule)
    {
    case EnemyModuleType::Car: {
        CarAnimationMovement* movement =
            carModuleHandler ? carModuleHandler->carAnimationMovement.get() : nullptr;
        if (!movement)
        {
            platform::report_fault(*this, "carModuleHandler", "a car without CarAnimationMovement");
            return;
        }
        movement->RepositionCar(target, delay);
        // Worked out afresh on every move, so a car sent on from the attack point to another
        // point, or to a null target, loses the flag.
        movement->onAttackPoint = target && target->name == kBashPoint &&
                                  movement->carType == CarAnimationMovement::CarType::Normal;
        break;
    }
    case EnemyModuleType::Bike:
        if (!bikeModuleHandler)
        {
            platform::report_fault(*this, "bikeModuleHandler", "a bike without its hub");
            return;
        }
        bikeModuleHandler->RepositionCar(target, delay);
        break;
    // A humanoid ignores the move without a fault; HumanCrowdHandler writes its targetPoint
    // directly.
    case EnemyModuleType::Humanoid:
        break;
    }
}
} // namespace game

// CarModuleHandler: the hub on every car root, enemy or player. It ties the car's enemy record,
// destruction module, movement, ram part and tyre effects together so that the spawner, the
// player's ram, the part damage and the movement reach each other through it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace game
{
class EnemyModuleHandler;
class DestructionModuleHandler;
class DMPartDamageHandler;
class TirePaticlePositionHandler;
class CarAnimationMovement;
class CarCrowdHandler;

class CarModuleHandler final : public platform::Component
{
public:
    platform::Ref<EnemyModuleHandler> enemyModuleHandler;
    platform::Ref<DestructionModuleHandler> destructionModule;
    platform::Ref<CarCrowdHandler> carCrowdHandler; // the crowd that made the car; none in waves
    platform::Ref<CarAnimationMovement> carAnimationMovement;
    bool moduleIsDestroyed = false; // follows the destruction module's own flag
    std::vector<platform::Ref<TirePaticlePositionHandler>> tireParticleSystems; // by wheel
    std::vector<platform::Ref<platform::Object>> tireSpakleParticles;           // by wheel
    platform::Ref<DMPartDamageHandler> healthHandler; // takes the ram damage

    // The drive turns the tyre effects off for the run-in and on once the car is on the road.
    void ToggleTireParticle(bool var);
};
} // namespace game

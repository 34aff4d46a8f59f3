// CarModuleHandler: the hub on every car root. For now it holds what the damage of a car's parts
// reads (its records, tyre effects and sparks); the car crowds fill in the rest.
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

class CarModuleHandler final : public platform::Component
{
public:
    platform::Ref<EnemyModuleHandler> enemyModuleHandler;
    platform::Ref<DestructionModuleHandler> destructionModule;
    platform::Ref<CarAnimationMovement> carAnimationMovement;
    bool moduleIsDestroyed = false; // no operation sets it
    std::vector<platform::Ref<TirePaticlePositionHandler>> tireParticleSystems; // by wheel
    std::vector<platform::Ref<platform::Object>> tireSpakleParticles;           // by wheel
    platform::Ref<DMPartDamageHandler> healthHandler; // takes the ram damage
};
} // namespace game

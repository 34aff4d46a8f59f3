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
    bool tireParticlesOn = false; // what the drive last asked of the tyre effects

    // The drive turns the tyre effects off for the run-in and on once the car is on the road.
    // For now it records and logs the request; the effects themselves follow the wheels later.
    void ToggleTireParticle(bool on);
    int tire_toggles = 0; // tests read it
};
} // namespace game

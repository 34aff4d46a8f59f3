// BikeEnemyModuleHandler: the hub on every enemy bike and quad bike. It runs the bike in along the
// road, makes it follow the point its wave or crowd gave it, lets the knocked frame settle back,
// and switches the tyre effects; the bike's damage finds its tyre effects and broken rims here.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <vector>

namespace game
{
class EnemyModuleHandler;
class DestructionModuleHandler;
class TirePaticlePositionHandler;
class BikeCrowdHandler;

class BikeEnemyModuleHandler final : public platform::Component
{
public:
    // How the bike drives: the run-in, the glide after its point (a fraction of the way per
    // frame) and the frame's settle after a knock (a fraction of the way per physics step).
    struct Tuning
    {
        using gw_record_tag = void;
        float run_in_speed = 15;  // units per second along the road, times the scenery speed
        float run_in_seconds = 2; // how long the run-in lasts
        float follow_fraction = 0.05f;
        float frame_settle = 0.01f;
    };

    platform::Ref<EnemyModuleHandler> enemyModuleHandler;
    platform::Ref<BikeCrowdHandler> bikeCrowdHandler; // the crowd that made the bike; none in waves
    float delayPatternTime = 0;
    platform::Ref<platform::Object> targetPositionPoint;
    platform::Ref<platform::Object> bikeFrameTransform; // the root's first child
    platform::Ref<DestructionModuleHandler> destructionModule;
    std::vector<platform::Ref<platform::Object>> destroyedTire;                 // by tyre index
    std::vector<platform::Ref<TirePaticlePositionHandler>> tireParticleSystems; // by tyre index
    bool canSetCrowdPosition = false; // false during the run-in
    bool stopAtStart = true;          // the bike makes the run-in when it starts
    Tuning tuning;

    void RepositionCar(platform::Ref<platform::Object> target, float delay);
    void ToggleTireParticle(bool var);
    platform::RoutineHandle StartParallaxMovement();
    platform::RoutineHandle LerpCrowdPointPosition();

private:
    void start() override;
    void fixed_update() override;

    platform::RoutineHandle follow_; // the follow routine; a new point replaces it
};
} // namespace game

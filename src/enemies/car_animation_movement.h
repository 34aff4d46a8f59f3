// CarAnimationMovement: makes an enemy car look driven. A new car runs in along the road, then its
// root glides after the target point its wave gave it. The weave of the body and the side attack
// from the attack point are not built yet: `onAttackPoint` is kept, nothing acts on it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace game
{
class CarModuleHandler;

class CarAnimationMovement final : public platform::Component
{
public:
    GW_ENUM(CarType, Normal, OpenJeep);

    CarType carType = CarType::Normal;             // only normal cars make the side attack
    platform::Ref<platform::Object> carAnimParent; // the body that weaves
    platform::Ref<platform::Object> targetPositionPoint;
    bool onAttackPoint = false;
    float delayPatternTime = 1;       // seconds before following a newly given point
    bool canSetCrowdPosition = false; // false until the run-in has ended
    platform::Ref<CarModuleHandler> carModuleHandler;

    void RepositionCar(platform::Ref<platform::Object> target, float delay);
    platform::RoutineHandle StartParallaxMovement();
    platform::RoutineHandle LerpCrowdPointPosition();

private:
    void start() override;
    platform::Routine run_in();
    platform::Routine follow_point();

    platform::RoutineHandle follow_; // the follow routine; a new point replaces it
};
} // namespace game

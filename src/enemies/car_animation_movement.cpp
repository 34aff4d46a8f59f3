#include "enemies/car_animation_movement.h"

#include "enemies/car_module_handler.h"
#include "enemies/parallax_handler.h"
#include "platform/core/world.h"

namespace game
{
namespace
{
// The run-in: the car drives along the road's forward axis at this speed (units per second of
// scaled time, times the scenery's speed factor) for this long before it follows its point.
constexpr float kRunInSpeed = 15;
constexpr float kRunInSeconds = 2;
// Fraction of the way to the point per frame, not scaled by time.
constexpr float kFollow = 0.05f;
} // namespace

GW_COMPONENT(CarAnimationMovement)
{
    GW_FIELD(carType);
    GW_FIELD(carAnimParent);
    GW_FIELD(targetPositionPoint);
    GW_FIELD(onAttackPoint);
    GW_FIELD(delayPatternTime).min(0.0f);
    GW_FIELD(canSetCrowdPosition);
    GW_FIELD(carModuleHandler);
    GW_OP(RepositionCar);
    GW_OP(StartParallaxMovement);
    GW_OP(LerpCrowdPointPosition);
}

void CarAnimationMovement::start()
{
    if (!carModuleHandler)
        carModuleHandler = get_component<CarModuleHandler>();
    StartParallaxMovement();
}

platform::RoutineHandle CarAnimationMovement::StartParallaxMovement()
{
    return start_routine(run_in());
}

platform::Routine CarAnimationMovement::run_in()
{
    co_await platform::end_of_frame();
    float timer = 0;
    canSetCrowdPosition = false;
    co_await platform::end_of_frame();
    for (;;)
    {
        const float dt = world().time().delta_time();
        const float speed =
            ParallaxHandler::instance ? ParallaxHandler::instance->speedMultiplier : 1;
        transform().set_position(transform().position() +
                                 platform::kForward * (kRunInSpeed * dt * speed));
        timer += dt;
        if (timer > kRunInSeconds)
        {
            canSetCrowdPosition = true;
            co_return;
        }
        co_await platform::end_of_frame();
    }
}

void CarAnimationMovement::RepositionCar(platform::Ref<platform::Object> target, float delay)
{
    delayPatternTime = delay;
    targetPositionPoint = target;
    if (follow_)
        stop_routine(follow_);
    follow_ = LerpCrowdPointPosition();
}

platform::RoutineHandle CarAnimationMovement::LerpCrowdPointPosition()
{
    return start_routine(follow_point());
}

platform::Routine CarAnimationMovement::follow_point()
{
    co_await platform::wait_seconds(delayPatternTime);
    for (;;)
    {
        co_await platform::end_of_frame();
        if (canSetCrowdPosition && targetPositionPoint)
            transform().set_position(platform::lerp(
                transform().position(), targetPositionPoint->transform().position(), kFollow));
    }
}
} // namespace game

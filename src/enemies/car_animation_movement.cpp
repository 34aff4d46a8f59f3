#include "enemies/car_animation_movement.h"

#include "enemies/car_module_handler.h"
#include "enemies/enemy_module_handler.h"
#include "enemies/manoeuvre.h"
#include "enemies/vehicle_drive.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

#include <string>

namespace game
{
namespace
{
// The weave reads a speed for its pattern, and draws its rate between the two rates.
void weave_rules(const CarAnimationMovement& c, platform::RuleFaults& faults)
{
    if (c.movementPatternSpeeds.size() < c.carStraightMovementPatterns.size())
        faults.add("movementPatternSpeeds",
                   "has " + std::to_string(c.movementPatternSpeeds.size()) + " speeds for " +
                       std::to_string(c.carStraightMovementPatterns.size()) +
                       " carStraightMovementPatterns");
    if (c.weaveRateMin > c.weaveRateMax)
        faults.add("weaveRateMin", "is above weaveRateMax");
}
} // namespace

GW_COMPONENT(CarAnimationMovement)
{
    GW_FIELD(carType);
    GW_FIELD(carStraightMovementPatterns);
    GW_FIELD(carAttackPattern);
    GW_FIELD(movementPatternSpeeds);
    GW_FIELD(carAnimParent);
    GW_FIELD(animIndex).min(0.0f).index_of("carStraightMovementPatterns");
    GW_FIELD(yEulerAngle);
    GW_FIELD(animTime);
    GW_FIELD(lerpYAngle);
    GW_FIELD(targetPositionPoint);
    GW_FIELD(onAttackPoint);
    GW_FIELD(delayPatternTime).min(0.0f);
    GW_FIELD(isSCA);
    GW_FIELD(timerSCA);
    GW_FIELD(xMoveSpeed);
    GW_FIELD(canSetCrowdPosition);
    GW_FIELD(bashTimerDifficulty);
    GW_FIELD(carModuleHandler);
    GW_FIELD(cancelSCAAttack);
    GW_FIELD(runInSpeed);
    GW_FIELD(runInSeconds).min(0.0f);
    GW_FIELD(followFraction).min(0.0f).max(1.0f);
    GW_FIELD(firstAttackDelay).min(0.0f);
    GW_FIELD(weaveRateMin).min(0.0f);
    GW_FIELD(weaveRateMax).min(0.0f);
    GW_FIELD(yawFollow).min(0.0f).max(1.0f);
    GW_FIELD(bodyZReturn).min(0.0f).max(1.0f);
    GW_FIELD(bodyXFollow).min(0.0f).max(1.0f);
    GW_FIELD(weaveXScale);
    GW_FIELD(prepareSeconds).min(0.0f);
    GW_FIELD(straightenFraction).min(0.0f).max(1.0f);
    GW_FIELD(swerveSlowPhase).min(0.0f);
    GW_FIELD(swerveSlowRate).min(0.0f);
    GW_FIELD(swerveFastRate).min(0.0f);
    GW_FIELD(swerveSteering);
    GW_FIELD(swerveSlowXSpeed);
    GW_FIELD(swerveFastXSpeed);
    GW_FIELD(swerveReach);
    GW_FIELD(pullBackYaw).min(0.0f).max(1.0f);
    GW_FIELD(pullBackSpeed).min(0.0f);
    GW_FIELD(bashSpread).min(0.0f);
    GW_OP(RepositionCar);
    GW_OP(StartParallaxMovement);
    GW_OP(LerpCrowdPointPosition);
    GW_OP(SetCarYAngle);
    GW_OP(SCAttack);
    reg.rule(&weave_rules);
}

void CarAnimationMovement::start()
{
    set_body_yaw(yEulerAngle);
    if (!carModuleHandler)
        carModuleHandler = get_component<CarModuleHandler>();
    if (carType == CarType::Normal)
        timerSCA = firstAttackDelay;
    StartParallaxMovement();
}

void CarAnimationMovement::set_body_yaw(float degrees)
{
    if (carAnimParent)
        carAnimParent->transform().set_local_rotation(platform::euler(0, degrees, 0));
}

void CarAnimationMovement::toggle_tyres(bool on)
{
    if (carModuleHandler)
        carModuleHandler->ToggleTireParticle(on);
}

platform::RoutineHandle CarAnimationMovement::StartParallaxMovement()
{
    return start_routine(run_in_along_road(*this, runInSpeed, runInSeconds, canSetCrowdPosition,
                                           [this](bool on) { toggle_tyres(on); }));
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
    return start_routine(follow_target_point(*this, delayPatternTime, targetPositionPoint,
                                             canSetCrowdPosition, followFraction));
}

float CarAnimationMovement::weave_value() const
{
    const size_t i = static_cast<size_t>(animIndex);
    return i < carStraightMovementPatterns.size()
               ? carStraightMovementPatterns[i].evaluate(animTime)
               : 0.0f;
}

void CarAnimationMovement::update()
{
    if (!canSetCrowdPosition)
        return;
    SetCarYAngle();
    lerpYAngle = platform::lerp(lerpYAngle, yEulerAngle, yawFollow);
    set_body_yaw(lerpYAngle);
}

void CarAnimationMovement::SetCarYAngle()
{
    if (isSCA)
        return;
    const float dt = world().time().delta_time();
    const float r = world().random().range(weaveRateMin, weaveRateMax);
    animTime += dt * r;
    // The phase starts over rather than wrapping, so each pass begins at the curve's start.
    if (animTime > 1)
        animTime = 0;
    const size_t i = static_cast<size_t>(animIndex);
    if (i >= carStraightMovementPatterns.size() || i >= movementPatternSpeeds.size())
        platform::report_fault(*this, "animIndex",
                               std::to_string(animIndex) +
                                   " is past carStraightMovementPatterns or "
                                   "movementPatternSpeeds; the car drives straight");
    const float scale = i < movementPatternSpeeds.size() ? movementPatternSpeeds[i] : 0.0f;
    yEulerAngle = weave_value() * scale;
    if (!onAttackPoint)
        return;
    timerSCA -= dt;
    if (timerSCA <= 0 && carType == CarType::Normal)
    {
        isSCA = true;
        SCAttack();
    }
}

void CarAnimationMovement::fixed_update()
{
    if (!carAnimParent)
        return;
    platform::Transform& body = carAnimParent->transform();
    platform::vec3 p = body.local_position();
    const float step = world().time().delta_time();
    p.z = platform::lerp(p.z, 0.0f, bodyZReturn);
    if (isSCA)
        p.x += lerpYAngle * step * xMoveSpeed;
    else
        p.x = platform::lerp(p.x, weave_value() * step * weaveXScale, bodyXFollow);
    body.set_local_position(p);
}

float CarAnimationMovement::bash_mean()
{
    const EnemyModuleHandler* unit = carModuleHandler && carModuleHandler->enemyModuleHandler
                                         ? carModuleHandler->enemyModuleHandler.get()
                                         : get_component<EnemyModuleHandler>();
    const size_t d = unit ? static_cast<size_t>(unit->difficulty) : 0;
    if (d < bashTimerDifficulty.size())
        return bashTimerDifficulty[d];
    // A template without an entry for this difficulty keeps attacking at the nearest one it has.
    platform::report_fault(*this, "bashTimerDifficulty",
                           "no entry for difficulty " + std::to_string(d) + " (" +
                               std::to_string(bashTimerDifficulty.size()) + " entries)");
    return bashTimerDifficulty.empty() ? firstAttackDelay : bashTimerDifficulty.back();
}

float CarAnimationMovement::body_x() const
{
    return carAnimParent ? carAnimParent->transform().local_position().x : 0.0f;
}

void CarAnimationMovement::set_body_x(float x)
{
    if (!carAnimParent)
        return;
    platform::vec3 p = carAnimParent->transform().local_position();
    p.x = x;
    carAnimParent->transform().set_local_position(p);
}

// The swerve reads the smoothed frame time and the pull-back the plain one: a hitch in the frame
// rate must not fling the body. Without a body or a steering curve the swerve could never reach;
// it ends at once.
platform::RoutineHandle CarAnimationMovement::SCAttack()
{
    isSCA = true;
    cancelSCAAttack = false;
    auto swerve = [this, phase = 0.0f, can_swerve = -1]() mutable {
        if (can_swerve < 0)
        {
            can_swerve = carAnimParent && carAttackPattern.size() > 1;
            if (!can_swerve)
                platform::report_fault(*this, carAnimParent ? "carAttackPattern" : "carAnimParent",
                                       carAnimParent
                                           ? "no steering curve (element 1); no side attack"
                                           : "no body to swerve; no side attack");
        }
        const float smooth = world().time().smooth_delta_time();
        phase += smooth * (phase < swerveSlowPhase ? swerveSlowRate : swerveFastRate);
        yEulerAngle = can_swerve ? carAttackPattern[1].evaluate(phase) * swerveSteering : 0.0f;
        xMoveSpeed = phase < swerveSlowPhase ? swerveSlowXSpeed : swerveFastXSpeed;
        const bool done = !can_swerve || body_x() > swerveReach || cancelSCAAttack;
        if (done)
            xMoveSpeed = 1;
        return done;
    };
    auto pull_back = [this] {
        yEulerAngle = platform::lerp(yEulerAngle, 0.0f, pullBackYaw);
        const float x = body_x() - pullBackSpeed * world().time().delta_time();
        set_body_x(x);
        if (x > 0)
            return false;
        set_body_x(0);
        const float mean = bash_mean();
        timerSCA = world().random().range(mean - bashSpread, mean + bashSpread);
        animTime = 0;
        isSCA = false;
        return true;
    };
    auto body = [this]() -> platform::Transform* {
        return carAnimParent ? &carAnimParent->transform() : nullptr;
    };
    return start_routine(manoeuvre(
        *this, [] { return true; }, body, yEulerAngle,
        {prepareSeconds, straightenFraction, &platform::Time::smooth_delta_time}, std::move(swerve),
        std::move(pull_back), [] {}, true));
}
} // namespace game

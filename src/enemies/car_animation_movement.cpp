/*
 * Steers an enemy car through its run-in, the glide to its point, a weave read from a curve and a
 * timed side attack. The weave or the attack sets the wanted yaw in yEulerAngle, update smooths it
 * into lerpYAngle and turns the body, and fixed_update shifts the body sideways. isSCA decides who
 * is in charge: while it is set the weave and its countdown stand still and the attack routine
 * steers. The pull-back at the end of an attack sets the next countdown and gives control back to
 * the weave.
 */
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
// The weave reads a speed for each of its patterns.
void weave_rules(const CarAnimationMovement& c, platform::RuleFaults& faults)
{
    if (c.movementPatternSpeeds.size() < c.carStraightMovementPatterns.size())
        faults.add("movementPatternSpeeds",
                   "has " + std::to_string(c.movementPatternSpeeds.size()) + " speeds for " +
                       std::to_string(c.carStraightMovementPatterns.size()) +
                       " carStraightMovementPatterns");
}

// The weave draws its rate between the two rates.
void rate_rules(const CarAnimationMovement::Tuning& t, platform::RuleFaults& faults)
{
    if (t.weave_rate_min > t.weave_rate_max)
        faults.add("weave_rate_min", "is above weave_rate_max");
}
} // namespace

GW_RECORD(CarAnimationMovement::Tuning)
{
    GW_FIELD(run_in_speed);
    GW_FIELD(run_in_seconds).min(0.0f);
    GW_FIELD(follow_fraction).min(0.0f).max(1.0f);
    GW_FIELD(first_attack_delay).min(0.0f);
    GW_FIELD(weave_rate_min).min(0.0f);
    GW_FIELD(weave_rate_max).min(0.0f);
    GW_FIELD(yaw_follow).min(0.0f).max(1.0f);
    GW_FIELD(body_z_return).min(0.0f).max(1.0f);
    GW_FIELD(body_x_follow).min(0.0f).max(1.0f);
    GW_FIELD(weave_x_scale);
    GW_FIELD(prepare_seconds).min(0.0f);
    GW_FIELD(straighten_fraction).min(0.0f).max(1.0f);
    GW_FIELD(swerve_slow_phase).min(0.0f);
    GW_FIELD(swerve_slow_rate).min(0.0f);
    GW_FIELD(swerve_fast_rate).min(0.0f);
    GW_FIELD(swerve_steering);
    GW_FIELD(swerve_slow_x_speed);
    GW_FIELD(swerve_fast_x_speed);
    GW_FIELD(swerve_reach);
    GW_FIELD(pull_back_yaw).min(0.0f).max(1.0f);
    GW_FIELD(pull_back_speed).min(0.0f);
    GW_FIELD(bash_spread).min(0.0f);
    reg.rule(&rate_rules);
}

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
    GW_FIELD(tuning);
    GW_OP(RepositionCar);
    GW_OP(StartParallaxMovement);
    GW_OP(LerpCrowdPointPosition);
    GW_OP(SetCarYAngle);
    GW_OP(SCAttack);
    reg.rule(&weave_rules);
}

void CarAnimationMovement::start()
{
    // Applied directly, because update leaves the body alone until canSetCrowdPosition is true.
    set_body_yaw(yEulerAngle);
    if (!carModuleHandler)
        carModuleHandler = get_component<CarModuleHandler>();
    // This covers only the wait before the first attack; pull_back in SCAttack draws the later
    // ones.
    if (carType == CarType::Normal)
        timerSCA = tuning.first_attack_delay;
    StartParallaxMovement();
}

void CarAnimationMovement::set_body_yaw(float degrees)
{
    // Sets the whole local rotation, so any pitch or roll the body had is lost.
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
    return start_routine(run_in_along_road(*this, tuning.run_in_speed, tuning.run_in_seconds,
                                           canSetCrowdPosition,
                                           [this](bool on) { toggle_tyres(on); }));
}

void CarAnimationMovement::RepositionCar(platform::Ref<platform::Object> target, float delay)
{
    // Stored before the routine is made, since LerpCrowdPointPosition takes both from the fields.
    delayPatternTime = delay;
    targetPositionPoint = target;
    // Two follow routines would both move the car, so the earlier one is stopped first.
    if (follow_)
        stop_routine(follow_);
    follow_ = LerpCrowdPointPosition();
}

platform::RoutineHandle CarAnimationMovement::LerpCrowdPointPosition()
{
    return start_routine(follow_target_point(*this, delayPatternTime, targetPositionPoint,
                                             canSetCrowdPosition, tuning.follow_fraction));
}

float CarAnimationMovement::weave_value() const
{
    // A negative index turns into a huge unsigned number, so the single comparison below rejects
    // both ends and the weave is 0.
    const size_t i = static_cast<size_t>(animIndex);
    return i < carStraightMovementPatterns.size()
               ? carStraightMovementPatterns[i].evaluate(animTime)
               : 0.0f;
}

void CarAnimationMovement::update()
{
    if (!canSetCrowdPosition)
        return;
    // Runs before the smoothing so that the body turns towards this frame's yaw. During an attack
    // it returns at once and the yaw set by the attack is smoothed instead.
    SetCarYAngle();
    // With a yaw_follow of 0.1 and a wanted yaw of 10, lerpYAngle goes from 0 to 1 and then to
    // 1.9. The fraction applies per frame, whatever the frame's length.
    lerpYAngle = platform::lerp(lerpYAngle, yEulerAngle, tuning.yaw_follow);
    set_body_yaw(lerpYAngle);
}

void CarAnimationMovement::SetCarYAngle()
{
    if (isSCA)
        return;
    const float dt = world().time().delta_time();
    // The rate is drawn anew each frame; at a steady 0.5 one pass of the curve would take 2 s.
    const float r = world().random().range(tuning.weave_rate_min, tuning.weave_rate_max);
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
    // A missing speed gives 0 here and a missing curve gives 0 in weave_value, so either way the
    // product is 0. With both present, a curve value of 0.5 and a speed of 20 give a yaw of 10
    // degrees.
    const float scale = i < movementPatternSpeeds.size() ? movementPatternSpeeds[i] : 0.0f;
    yEulerAngle = weave_value() * scale;
    // The countdown runs only on the attack point, so time spent getting there does not bring the
    // attack nearer.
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
    // Eases the body back to z 0 in both modes, by a fraction of the remaining offset per step.
    p.z = platform::lerp(p.z, 0.0f, tuning.body_z_return);
    // An attack adds to x on every step: a yaw of 10, a step of 0.02 and a speed of 2 move the
    // body by 0.4. The weave instead pulls x towards an offset worked out afresh, so it cannot
    // drift away.
    if (isSCA)
        p.x += lerpYAngle * step * xMoveSpeed;
    else
        p.x =
            platform::lerp(p.x, weave_value() * step * tuning.weave_x_scale, tuning.body_x_follow);
    body.set_local_position(p);
}

float CarAnimationMovement::bash_mean()
{
    const EnemyModuleHandler* unit = carModuleHandler && carModuleHandler->enemyModuleHandler
                                         ? carModuleHandler->enemyModuleHandler.get()
                                         : get_component<EnemyModuleHandler>();
    // A car with no unit is treated as difficulty 0.
    const size_t d = unit ? static_cast<size_t>(unit->difficulty) : 0;
    if (d < bashTimerDifficulty.size())
        return bashTimerDifficulty[d];
    // A template without an entry for this difficulty keeps attacking at the nearest one it has.
    platform::report_fault(*this, "bashTimerDifficulty",
                           "no entry for difficulty " + std::to_string(d) + " (" +
                               std::to_string(bashTimerDifficulty.size()) + " entries)");
    // With 3 entries, difficulty 4 gets the last one; an empty list falls back to the first
    // attack's delay.
    return bashTimerDifficulty.empty() ? tuning.first_attack_delay : bashTimerDifficulty.back();
}

float CarAnimationMovement::body_x() const
{
    // Reading 0 without a body lets pull_back finish on its first call.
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
    // Set here too because SCAttack is also an operation that can be called without going through
    // SetCarYAngle.
    isSCA = true;
    // A cancel left over from before must not end this attack.
    cancelSCAAttack = false;
    // Returns true once the swerve is over. phase and can_swerve belong to the closure, so each
    // attack starts with new ones; -1 means not checked yet, which keeps the fault to one report
    // per attack.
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
        // With a slow phase of 0.5 and a slow rate of 0.25, the slow stretch lasts 2 s before the
        // fast rate takes over.
        phase += smooth * (phase < tuning.swerve_slow_phase ? tuning.swerve_slow_rate
                                                            : tuning.swerve_fast_rate);
        yEulerAngle =
            can_swerve ? carAttackPattern[1].evaluate(phase) * tuning.swerve_steering : 0.0f;
        // Tested after phase has grown, so the frame that crosses the limit already moves at the
        // fast speed.
        xMoveSpeed = phase < tuning.swerve_slow_phase ? tuning.swerve_slow_x_speed
                                                      : tuning.swerve_fast_x_speed;
        const bool done = !can_swerve || body_x() > tuning.swerve_reach || cancelSCAAttack;
        // isSCA stays set through the pull-back, so fixed_update goes on using xMoveSpeed; the
        // swerve's speed must not carry over.
        if (done)
            xMoveSpeed = 1;
        return done;
    };
    auto pull_back = [this] {
        // The yaw is eased out rather than cut, because fixed_update still shifts x by the
        // smoothed yaw while the body is drawn back.
        yEulerAngle = platform::lerp(yEulerAngle, 0.0f, tuning.pull_back_yaw);
        const float x = body_x() - tuning.pull_back_speed * world().time().delta_time();
        set_body_x(x);
        if (x > 0)
            return false;
        // Removes the overshoot of the last step: from 0.05 a step of 0.1 lands at -0.05, and the
        // body is put at exactly 0.
        set_body_x(0);
        const float mean = bash_mean();
        // A mean of 6 and a spread of 2 give a wait between 4 and 8 s. It has to be renewed before
        // the weave resumes, or the spent countdown would start another attack at once.
        timerSCA = world().random().range(mean - tuning.bash_spread, mean + tuning.bash_spread);
        // The weave picks up at the start of its curve, not where the attack broke it off.
        animTime = 0;
        isSCA = false;
        return true;
    };
    // Looks the body up on each call instead of holding a pointer across frames; null means there
    // is none.
    auto body = [this]() -> platform::Transform* {
        return carAnimParent ? &carAnimParent->transform() : nullptr;
    };
    // The clock passed along is the smoothed frame time, the same one swerve reads.
    return start_routine(manoeuvre(
        *this, [] { return true; }, body, yEulerAngle,
        {tuning.prepare_seconds, tuning.straighten_fraction, &platform::Time::smooth_delta_time},
        std::move(swerve), std::move(pull_back), [] {}, true));
}
} // namespace game

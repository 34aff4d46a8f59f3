// CarAnimationMovement: makes an enemy car look driven. A new car runs in along the road, then its
// root glides after the target point its wave gave it while the body (`carAnimParent`) weaves and
// yaws along a curve. A normal car on the attack point swerves its body into the player's car at
// the interval of its difficulty; the player's frame contacts read `isSCA` and deal the damage.
#pragma once

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <vector>

namespace game
{
class CarModuleHandler;

class CarAnimationMovement final : public platform::Component
{
public:
    GW_ENUM(CarType, Normal, OpenJeep);

    CarType carType = CarType::Normal; // only normal cars make the side attack
    std::vector<platform::AnimationCurve> carStraightMovementPatterns; // weave over phase 0..1
    std::vector<platform::AnimationCurve> carAttackPattern; // element 1 steers the side attack
    std::vector<int> movementPatternSpeeds;                 // weave curve to degrees of yaw
    platform::Ref<platform::Object> carAnimParent;          // the body that weaves
    int animIndex = 0;                                      // which weave curve and scale
    float yEulerAngle = 0;                                  // steering the body is driven to
    float animTime = 0;                                     // phase on the weave curve
    float lerpYAngle = 0;                                   // the smoothed steering shown
    platform::Ref<platform::Object> targetPositionPoint;
    bool onAttackPoint = false;
    float delayPatternTime = 1;       // seconds before following a newly given point
    bool isSCA = false;               // a side attack is under way
    float timerSCA = 0;               // countdown to the next side attack, on the attack point only
    float xMoveSpeed = 1;             // factor of the sideways speed in a side attack
    bool canSetCrowdPosition = false; // false until the run-in has ended
    std::vector<float> bashTimerDifficulty; // mean seconds between attacks, by difficulty
    platform::Ref<CarModuleHandler> carModuleHandler;
    bool cancelSCAAttack = false; // a shield or ram touch ends the swerve early

    // Tuning of the drive; the templates set it.
    struct Tuning
    {
        using gw_record_tag = void;
        float run_in_speed = 15;         // units per second along the road, times the scenery speed
        float run_in_seconds = 2;        // how long the run-in lasts
        float follow_fraction = 0.05f;   // of the way to the point per frame
        float first_attack_delay = 1.2f; // countdown before a normal car's first attack
        float weave_rate_min = 0.4f;     // phase per second on the weave curve, drawn each frame
        float weave_rate_max = 0.5f;
        float yaw_follow = 0.5f;      // of the way to the steering angle per frame
        float body_z_return = 0.1f;   // of the way back to z 0 per physics step
        float body_x_follow = 0.08f;  // of the way to the weave's sideways offset per physics step
        float weave_x_scale = 50;     // weave curve times physics step to sideways offset
        float prepare_seconds = 0.3f; // straightening before the swerve
        float straighten_fraction = 0.1f; // of the way to straight per frame while preparing
        float swerve_slow_phase = 0.15f;  // the steering curve runs slowly up to this phase
        float swerve_slow_rate = 0.3f;    // phase per second before it
        float swerve_fast_rate = 2;       // and after it
        float swerve_steering = 15;       // steering curve to degrees of yaw
        float swerve_slow_x_speed = 0.5f; // xMoveSpeed while slow
        float swerve_fast_x_speed = 2;    // and while fast
        float swerve_reach = 6;           // sideways offset that ends the swerve
        float pull_back_yaw = 0.4f;       // of the way to straight per frame while pulling back
        float pull_back_speed = 5;        // units per second back to x 0
        float bash_spread = 0.9f;         // the next countdown is drawn this far around the mean
    };
    Tuning tuning;

    void RepositionCar(platform::Ref<platform::Object> target, float delay);
    platform::RoutineHandle StartParallaxMovement();
    platform::RoutineHandle LerpCrowdPointPosition();
    void SetCarYAngle();
    platform::RoutineHandle SCAttack();

private:
    void start() override;
    void update() override;
    void fixed_update() override;
    float body_x() const;
    void set_body_x(float x);
    float weave_value() const;
    float bash_mean();
    void set_body_yaw(float degrees);
    void toggle_tyres(bool on);

    platform::RoutineHandle follow_; // the follow routine; a new point replaces it
};
} // namespace game

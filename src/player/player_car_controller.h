// PlayerCarController: the player car throws its body (the frame, a child with its own rigid body)
// at the enemies. Side view: a bash that swerves the frame into the car beside it, and a dodge that
// swerves it away. Back view: a brake that shoves it along the road, and a hop that jumps it twice.
// One manoeuvre at a time; a request during one is dropped. The routines set the goals each frame,
// the physics step moves the frame towards them. It also shows the health bar of the camera view.
//
// PlayerCarFrameCollision: on the frame, turns its contacts into ram damage both ways.
#pragma once

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <vector>

namespace game
{
class CameraMovement;
struct Straighten;
class CarModuleHandler;
class WeaponUpgradesData;

class PlayerCarController final : public platform::Component
{
public:
    GW_ENUM(CarAttackType, None, Bash, Dodge, Brake, DodgeJump);

    // How each manoeuvre feels: timings, rates (fractions of the way per frame or step, not
    // scaled by time), reaches in the frame's parent space and the yaw scales of the curves.
    struct Tuning
    {
        using gw_record_tag = void;
        float straightenRate = 0.01f; // bash and brake straighten slowly
        float slowPhaseTime = 0.15f;  // attack time of the slow wind-up of a bash or brake
        float slowTimeRate = 0.3f;
        float fastTimeRate = 2;
        float returnSpeed = 5; // units per second back home after a bash or brake

        float bashPrepareTime = 0.3f;
        float bashYawScale = -15;
        float bashSlowDrift = 0.35f;
        float bashFastDrift = 0.7f;
        float bashReach = 2.1f;
        float bashReturnDrift = 0.2f;
        float bashReturnYawRate = 0.4f;

        float dodgePrepareTime = 0.08f;
        float dodgeStraightenRate = 0.1f;
        float dodgeTimeRate = 2;
        float dodgeYawScale = -15;
        float dodgeDrift = 0.7f;
        float dodgeReach = -2;
        float dodgeRecoverDrift = 0.5f;
        float dodgeRecoverYaw = -5;
        float dodgeRecoverYawRate = 0.1f;
        float dodgeOverX = -0.3f;

        float brakePrepareTime = 0.2f;
        float brakePushScale = 15;
        float brakeReach = 3.5f;
        float brakeReturnTime = 0.5f;

        float secondHopHeight = 0.2f;
        float secondHopSpeed = 2;

        float yawFollowRate = 0.5f;   // physics step, during a bash or dodge
        float restFollowRate = 0.01f; // physics step, at rest: position home
        float restYawRate = 0.1f;     // physics step, at rest: yaw home
    };

    CarAttackType carAttackType = CarAttackType::None;
    platform::Ref<platform::Object> playerCarFrameTransform;
    // 1 bash yaw, 2 brake push, 3 dodge yaw, 4 hop height, 5 hop time rate; 0 unused.
    std::vector<platform::AnimationCurve> carAttackPattern;
    bool isSCAttacking = false; // a bash or brake: the frame's contacts ram
    float yEulerAngle = 0;      // target yaw of the frame, degrees
    float lerpYAngle = 0;       // smoothed yaw, degrees
    float xMoveSpeed = 0.4f;    // sideways drift per degree of yaw, per second
    platform::Ref<CameraMovement> cameraMovement;
    std::vector<platform::Ref<platform::Object>> allViewHealthBars; // by camera view index
    bool cancelSCAAttack = false; // while set, the side bash leaves its swerve at once
    Tuning tuning;

    void BashAttack();
    void DodgeAttack();
    platform::RoutineHandle SCAttack();
    platform::RoutineHandle Dodge();
    platform::RoutineHandle BrakeAttack();
    platform::RoutineHandle DodgeCartoonJump();
    void ActiveViewHealthBar(int viewNumber);
    float GetAngle(float angle);

private:
    void start() override;
    void fixed_update() override;
    bool side_view() const;
    float curve(int element, float time) const;
    platform::Transform* frame() const;
    void begin_ram(CarAttackType kind); // a bash or brake: the frame's contacts ram from now on
    // The attack time of a bash or brake winds up slowly, then runs fast.
    float ram_time_step(float attack, float dt) const;
    template <class Swerve, class Back>
    platform::Routine frame_manoeuvre(const Straighten& opening, Swerve swerve, Back back,
                                      bool rams);
};

class PlayerCarFrameCollision final : public platform::Component
{
public:
    platform::Ref<CarModuleHandler> carModuleHandler; // the player car's own
    platform::Ref<PlayerCarController> playerCarController;
    platform::Ref<WeaponUpgradesData> weaponUpgradeDatas;
    int bashPowerIndex = 2;    // the upgradable power whose level sets the ram damage
    int sideAttackDamage = 35; // an enemy car's side attack on the player's car
    int bikeRamDamage = 100;   // any touch of an enemy bike's frame

private:
    void start() override;
    void on_collision_enter(const platform::Collision& collision) override;
    void enemy_car_contact(const platform::Collision& collision);
};
} // namespace game

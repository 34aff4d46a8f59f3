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
        float straighten_rate = 0.01f; // bash and brake straighten slowly
        float slow_phase_time = 0.15f; // attack time of the slow wind-up of a bash or brake
        float slow_time_rate = 0.3f;
        float fast_time_rate = 2;
        float return_speed = 5; // units per second back home after a bash or brake

        float bash_prepare_time = 0.3f;
        float bash_yaw_scale = -15;
        float bash_slow_drift = 0.35f;
        float bash_fast_drift = 0.7f;
        float bash_reach = 2.1f;
        float bash_return_drift = 0.2f;
        float bash_return_yaw_rate = 0.4f;

        float dodge_prepare_time = 0.08f;
        float dodge_straighten_rate = 0.1f;
        float dodge_time_rate = 2;
        float dodge_yaw_scale = -15;
        float dodge_drift = 0.7f;
        float dodge_reach = -2;
        float dodge_recover_drift = 0.5f;
        float dodge_recover_yaw = -5;
        float dodge_recover_yaw_rate = 0.1f;
        float dodge_over_x = -0.3f;

        float brake_prepare_time = 0.2f;
        float brake_push_scale = 15;
        float brake_reach = 3.5f;
        float brake_return_time = 0.5f;

        float second_hop_height = 0.2f;
        float second_hop_speed = 2;

        float yaw_follow_rate = 0.5f;   // physics step, during a bash or dodge
        float rest_follow_rate = 0.01f; // physics step, at rest: position home
        float rest_yaw_rate = 0.1f;     // physics step, at rest: yaw home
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
    struct Tuning
    {
        using gw_record_tag = void;
        int bash_power_index = 2;    // the upgradable power whose level sets the ram damage
        int side_attack_damage = 35; // an enemy car's side attack on the player's car
        int bike_ram_damage = 100;   // any touch of an enemy bike's frame
    };
    Tuning tuning;

private:
    void start() override;
    void on_collision_enter(const platform::Collision& collision) override;
    void enemy_car_contact(const platform::Collision& collision);
};
} // namespace game

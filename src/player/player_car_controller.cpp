/*
 * Throws the body of the player's car about and settles what its contacts with enemies cost.
 * BashAttack() and DodgeAttack() pick a manoeuvre by camera view; it sets carAttackType and runs
 * as a routine that puts the type back to None at its end. In a bash or dodge the routine sets yaw
 * and drift, and fixed_update() turns them into movement; brakes and hops write the position
 * themselves. At rest fixed_update() eases the frame home. PlayerCarFrameCollision reads
 * isSCAttacking to decide which side of a contact takes the damage.
 */
#include "player/player_car_controller.h"

#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "damage/particle_manager.h"
#include "enemies/car_animation_movement.h"
#include "enemies/car_module_handler.h"
#include "enemies/manoeuvre.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player/camera_movement.h"
#include "progression/weapon_upgrades_data.h"

#include <string>

namespace game
{
namespace
{
// Curve elements of carAttackPattern.
constexpr int kBashYawCurve = 1;
constexpr int kBrakePushCurve = 2;
constexpr int kDodgeYawCurve = 3;
constexpr int kHopHeightCurve = 4;
constexpr int kHopRateCurve = 5;
// Yaws above this read as small negative turns (the engine reports angles in [0, 360)).
constexpr float kWrapAbove = 300;
} // namespace

// Rates limited to 0 to 1 are fractions used in a lerp; above 1 the value would overshoot its
// goal.
GW_RECORD(PlayerCarController::Tuning)
{
    GW_FIELD(straighten_rate).min(0.0f).max(1.0f);
    GW_FIELD(slow_phase_time).min(0.0f);
    GW_FIELD(slow_time_rate).min(0.0f);
    GW_FIELD(fast_time_rate).min(0.0f);
    GW_FIELD(return_speed).min(0.0f);
    GW_FIELD(bash_prepare_time).min(0.0f);
    GW_FIELD(bash_yaw_scale);
    GW_FIELD(bash_slow_drift);
    GW_FIELD(bash_fast_drift);
    GW_FIELD(bash_reach);
    GW_FIELD(bash_return_drift);
    GW_FIELD(bash_return_yaw_rate).min(0.0f).max(1.0f);
    GW_FIELD(dodge_prepare_time).min(0.0f);
    GW_FIELD(dodge_straighten_rate).min(0.0f).max(1.0f);
    GW_FIELD(dodge_time_rate).min(0.0f);
    GW_FIELD(dodge_yaw_scale);
    GW_FIELD(dodge_drift);
    GW_FIELD(dodge_reach);
    GW_FIELD(dodge_recover_drift);
    GW_FIELD(dodge_recover_yaw);
    GW_FIELD(dodge_recover_yaw_rate).min(0.0f).max(1.0f);
    GW_FIELD(dodge_over_x);
    GW_FIELD(brake_prepare_time).min(0.0f);
    GW_FIELD(brake_push_scale);
    GW_FIELD(brake_reach);
    GW_FIELD(brake_return_time);
    GW_FIELD(second_hop_height);
    GW_FIELD(second_hop_speed).min(0.0f);
    GW_FIELD(yaw_follow_rate).min(0.0f).max(1.0f);
    GW_FIELD(rest_follow_rate).min(0.0f).max(1.0f);
    GW_FIELD(rest_yaw_rate).min(0.0f).max(1.0f);
}

GW_COMPONENT(PlayerCarController)
{
    GW_FIELD(carAttackType);
    GW_FIELD(playerCarFrameTransform).required(); // the body every manoeuvre moves
    // Six curves, elements 0 to 5, so that the highest index used is there.
    GW_FIELD(carAttackPattern).min_count(kHopRateCurve + 1);
    GW_FIELD(isSCAttacking);
    GW_FIELD(yEulerAngle);
    GW_FIELD(lerpYAngle);
    GW_FIELD(xMoveSpeed);
    GW_FIELD(cameraMovement);
    GW_FIELD(allViewHealthBars);
    GW_FIELD(cancelSCAAttack);
    GW_FIELD(tuning);
    GW_OP(BashAttack);
    GW_OP(DodgeAttack);
    GW_OP(SCAttack);
    GW_OP(Dodge);
    GW_OP(BrakeAttack);
    GW_OP(DodgeCartoonJump);
    GW_OP(ActiveViewHealthBar);
    GW_OP(GetAngle);
}

void PlayerCarController::start()
{
    if (!cameraMovement)
        cameraMovement = CameraMovement::instance;
}

bool PlayerCarController::side_view() const
{
    // Without a camera the side view manoeuvres are used.
    return !cameraMovement || cameraMovement->cameraViewIndex == 0;
}

// A missing curve reads as 0, so the yaw, push or height it drives stays at zero.
float PlayerCarController::curve(int element, float time) const
{
    return element < static_cast<int>(carAttackPattern.size())
               ? carAttackPattern[static_cast<size_t>(element)].evaluate(time)
               : 0;
}

// Asked anew each time rather than kept, because the frame can go away while a routine runs.
platform::Transform* PlayerCarController::frame() const
{
    return playerCarFrameTransform ? &playerCarFrameTransform->transform() : nullptr;
}

void PlayerCarController::BashAttack()
{
    // The manoeuvres set carAttackType without looking at it, so this check is what drops a
    // request made during another one.
    if (carAttackType != CarAttackType::None || !frame())
        return;
    if (side_view())
        SCAttack();
    else
        BrakeAttack();
}

void PlayerCarController::DodgeAttack()
{
    if (carAttackType != CarAttackType::None || !frame())
        return;
    if (side_view())
        Dodge();
    else
        DodgeCartoonJump();
}

void PlayerCarController::begin_ram(CarAttackType kind)
{
    // A contact may have left the flag set after the last swerve; kept, it would end the new bash
    // in its first swerve frame.
    cancelSCAAttack = false;
    isSCAttacking = true;
    carAttackType = kind;
}

float PlayerCarController::ram_time_step(float attack, float dt) const
{
    // With the default values the wind-up takes 0.15 / 0.3 = 0.5 seconds, after which attack time
    // runs at twice game time.
    return dt * (attack < tuning.slow_phase_time ? tuning.slow_time_rate : tuning.fast_time_rate);
}

// Every manoeuvre of the player's car lasts while the car has its frame. A bash or brake rams
// until it ends.
template <class Swerve, class Back>
platform::Routine PlayerCarController::frame_manoeuvre(const Straighten& opening, Swerve swerve,
                                                       Back back, bool rams)
{
    auto finish = [this, rams] {
        if (rams)
            isSCAttacking = false;
        // Without this the two request methods would refuse everything from then on, and the frame
        // would not be eased home.
        carAttackType = CarAttackType::None;
    };
    return manoeuvre(
        *this, [this] { return frame() != nullptr; }, [this] { return frame(); }, yEulerAngle,
        opening, std::move(swerve), std::move(back), std::move(finish));
}

platform::RoutineHandle PlayerCarController::SCAttack()
{
    // The reference is to the component's member, not to a local, so the lambdas can still use it
    // after this method has returned.
    const Tuning& t = tuning;
    begin_ram(CarAttackType::Bash);
    // The attack time lives in the lambda, so every bash starts its curve at 0.
    auto swerve = [this, &t, attack = 0.0f]() mutable {
        attack += ram_time_step(attack, world().time().delta_time());
        yEulerAngle = curve(kBashYawCurve, attack) * t.bash_yaw_scale;
        xMoveSpeed = attack < t.slow_phase_time ? t.bash_slow_drift : t.bash_fast_drift;
        // Ends once the frame is past its reach, or at once when a contact has set
        // cancelSCAAttack.
        const bool done = frame()->local_position().x > t.bash_reach || cancelSCAAttack;
        if (done)
            xMoveSpeed = t.bash_return_drift;
        return done;
    };
    // Moves the frame home directly while fixed_update() still adds the drift of the fading yaw.
    // From x = 2.1 at 5 units per second the way back takes about 0.42 seconds, longer while that
    // drift pushes outwards.
    auto back = [this, &t] {
        yEulerAngle = platform::lerp(yEulerAngle, 0.0f, t.bash_return_yaw_rate);
        platform::Transform* f = frame();
        platform::vec3 p = f->local_position();
        p.x -= t.return_speed * world().time().delta_time();
        f->set_local_position(p);
        return p.x <= 0;
    };
    return start_routine(frame_manoeuvre({t.bash_prepare_time, t.straighten_rate},
                                         std::move(swerve), std::move(back), true));
}

platform::RoutineHandle PlayerCarController::Dodge()
{
    const Tuning& t = tuning;
    carAttackType = CarAttackType::Dodge;
    auto swerve = [this, &t, attack = 0.0f]() mutable {
        attack += t.dodge_time_rate * world().time().delta_time();
        // The frame moves towards negative x while its yaw is positive, so with the default scale
        // of -15 the curve has to go below zero for the dodge to reach its end at x = -2.
        yEulerAngle = curve(kDodgeYawCurve, attack) * t.dodge_yaw_scale;
        xMoveSpeed = t.dodge_drift;
        const bool done = frame()->local_position().x < t.dodge_reach;
        if (done)
            xMoveSpeed = t.dodge_recover_drift;
        return done;
    };
    // Changes the yaw alone; fixed_update() does the moving. Settled at -5 degrees with a drift of
    // 0.5, the frame returns at 2.5 units per second. The routine ends just short of home, at x =
    // -0.3, and the easing at rest covers the remainder.
    auto back = [this, &t] {
        yEulerAngle = platform::lerp(yEulerAngle, t.dodge_recover_yaw, t.dodge_recover_yaw_rate);
        if (!(frame()->local_position().x > t.dodge_over_x))
            return false;
        platform::log_info("Player Dodge Over......");
        return true;
    };
    return start_routine(frame_manoeuvre({t.dodge_prepare_time, t.dodge_straighten_rate},
                                         std::move(swerve), std::move(back), false));
}

platform::RoutineHandle PlayerCarController::BrakeAttack()
{
    const Tuning& t = tuning;
    begin_ram(CarAttackType::Brake);
    auto push = [this, &t, attack = 0.0f]() mutable {
        const float dt = world().time().delta_time();
        attack += ram_time_step(attack, dt);
        platform::Transform* f = frame();
        platform::vec3 p = f->local_position();
        // Where the curve reads 1 the default scale pushes the frame at 15 units per second. The
        // position can be written here because fixed_update() leaves the frame alone during a
        // brake.
        p.z += curve(kBrakePushCurve, attack) * t.brake_push_scale * dt;
        f->set_local_position(p);
        return p.z > t.brake_reach;
    };
    auto back = [this, &t] {
        platform::Transform* f = frame();
        platform::vec3 p = f->local_position();
        // From the default reach of 3.5 at 5 units per second the return takes about 0.7 seconds.
        p.z -= t.return_speed * world().time().delta_time();
        f->set_local_position(p);
        return p.z < 0;
    };
    return start_routine(frame_manoeuvre({t.brake_prepare_time, t.straighten_rate}, std::move(push),
                                         std::move(back), true));
}

platform::RoutineHandle PlayerCarController::DodgeCartoonJump()
{
    carAttackType = CarAttackType::DodgeJump;
    platform::Rigidbody* body =
        frame() ? playerCarFrameTransform->get_component<platform::Rigidbody>() : nullptr;
    // Kept so that landing gives back the body's own constraints, whatever they were.
    const uint32_t kept = body ? body->get_constraints() : 0;
    // Frozen so that physics does not move or turn the body while the hops write its height.
    if (body)
        body->set_constraints(platform::kFreezeAll);
    // Builds one hop with its own clock, so the second starts at 0 again.
    auto hop = [this](float height, float rate) {
        return Phase{[this, height, rate, jump = 0.0f]() mutable {
            platform::Transform* f = frame();
            platform::vec3 p = f->local_position();
            // The height replaces the local y rather than adding to it, so the curve should end at
            // 0 for the frame to land at its rest height.
            f->set_local_position({p.x, curve(kHopHeightCurve, jump) * height, p.z});
            // The clock's speed is itself read from a curve at the present clock value. That curve
            // must stay above zero: where it reads 0 the clock stands still and the hop does not
            // end.
            jump += world().time().delta_time() * curve(kHopRateCurve, jump) * rate;
            return jump > 1;
        }};
    };
    auto land = [this, body, kept] {
        // body is a plain pointer, so it is used only while the frame it came from is still there.
        if (body && frame())
            body->set_constraints(kept);
        carAttackType = CarAttackType::None;
    };
    // A full hop, then a second of 0.2 times the height at twice the speed by default.
    return start_routine(
        each_frame_in_turn([this] { return frame() != nullptr; }, land, false, hop(1, 1),
                           hop(tuning.second_hop_height, tuning.second_hop_speed)));
}

void PlayerCarController::fixed_update()
{
    platform::Transform* f = frame();
    if (!f)
        return;
    switch (carAttackType)
    {
    case CarAttackType::Bash:
    case CarAttackType::Dodge: {
        // Goes half of the way per physics step by default: towards a target of -15 the yaw passes
        // -7.5, then -11.25.
        lerpYAngle = platform::lerp(lerpYAngle, yEulerAngle, tuning.yaw_follow_rate);
        f->set_local_rotation(platform::euler(0, lerpYAngle, 0));
        platform::vec3 p = f->local_position();
        // The sign makes negative yaw move the frame to positive x. At -15 degrees with a drift of
        // 0.7 that is 10.5 units per second.
        p.x -= lerpYAngle * world().time().fixed_delta_time() * xMoveSpeed;
        f->set_local_position(p);
        break;
    }
    case CarAttackType::None: {
        // Closes 1% of the gap per physics step by default, so x = -0.3 becomes -0.297.
        f->set_local_position(
            platform::lerp(f->local_position(), platform::vec3(0, 0, 0), tuning.rest_follow_rate));
        platform::vec3 e = f->local_euler_angles();
        // The yaw is made signed first, so that 350 degrees counts as -10 and eases to -9. As
        // plain 350 it would be turned back through nearly a full circle.
        e.y = platform::lerp(GetAngle(e.y), 0.0f, tuning.rest_yaw_rate);
        f->set_local_euler_angles(e);
        break;
    }
    // The routines write the position themselves; easing home here would pull against them.
    case CarAttackType::Brake:
    case CarAttackType::DodgeJump:
        break;
    }
}

float PlayerCarController::GetAngle(float angle)
{
    // 350 becomes -10, while 300 and anything below stay as they are.
    return angle > kWrapAbove ? angle - 360 : angle;
}

void PlayerCarController::ActiveViewHealthBar(int viewNumber)
{
    // One bar at most is shown; a number that matches no index, such as -1, hides them all.
    for (size_t i = 0; i < allViewHealthBars.size(); ++i)
        if (allViewHealthBars[i])
            allViewHealthBars[i]->set_active(static_cast<int>(i) == viewNumber);
}

GW_RECORD(PlayerCarFrameCollision::Tuning)
{
    GW_FIELD(bash_power_index).min(0.0f);
    GW_FIELD(side_attack_damage).min(0.0f);
    GW_FIELD(bike_ram_damage).min(0.0f);
}

GW_COMPONENT(PlayerCarFrameCollision)
{
    GW_FIELD(carModuleHandler);
    GW_FIELD(playerCarController);
    GW_FIELD(weaponUpgradeDatas);
    GW_FIELD(tuning);
}

namespace
{
bool in_side_attack(const CarModuleHandler& car)
{
    // True also tells the caller that carAnimationMovement is there and may be used.
    return car.carAnimationMovement && car.carAnimationMovement->isSCA;
}

bool destroyed(const CarModuleHandler& car)
{
    // Either flag is enough, the handler's own or that of its destruction module.
    return car.moduleIsDestroyed ||
           (car.destructionModule && car.destructionModule->moduleIsDestroyed);
}
} // namespace

void PlayerCarFrameCollision::start()
{
    // Looks up just the references that are still empty, so any set beforehand are kept.
    if (!carModuleHandler)
        carModuleHandler = object().get_component_in_parent<CarModuleHandler>();
    if (!playerCarController)
        playerCarController = object().get_component_in_parent<PlayerCarController>();
    if (!weaponUpgradeDatas)
        weaponUpgradeDatas = WeaponUpgradesData::instance;
}

void PlayerCarFrameCollision::on_collision_enter(const platform::Collision& collision)
{
    if (!collision.object)
        return;
    if (collision.object->compare_tag("EnemyCarFrame"))
        enemy_car_contact(collision);
    else if (collision.object->compare_tag("EnemyBikeFrame"))
    {
        // Needs no attack on either side: touching a bike's frame is enough. The handler is looked
        // for from the touched object upwards, and nothing happens if there is none.
        if (auto* bike = collision.object->get_component_in_parent<DestructionModuleHandler>())
            bike->UpdateModuleHealth(tuning.bike_ram_damage, {});
    }
}

void PlayerCarFrameCollision::enemy_car_contact(const platform::Collision& collision)
{
    CarModuleHandler* enemy = collision.object->get_component_in_parent<CarModuleHandler>();
    CarModuleHandler* own = carModuleHandler.get();
    // Contacts with a wreck on either side cost nothing and make no particles.
    if (!own || destroyed(*own) || !enemy || destroyed(*enemy))
        return;
    bool dealt = false;
    // The player's ram goes first: while it runs, the player's car takes no side attack damage
    // from this contact, even if the enemy is attacking too.
    if (playerCarController && playerCarController->isSCAttacking)
    {
        // Set whether or not damage can be dealt below, so a ram answers the enemy's side attack
        // in either case.
        if (in_side_attack(*enemy))
            enemy->carAnimationMovement->cancelSCAAttack = true;
        if (enemy->healthHandler && weaponUpgradeDatas)
        {
            // The damage follows the power's present level at the moment of contact, cut down to a
            // whole number.
            enemy->healthHandler->DamagePart(
                static_cast<int>(
                    weaponUpgradeDatas->GetPowerUpDamageByLevel(tuning.bash_power_index)),
                {}, false);
            dealt = true;
        }
    }
    else if (in_side_attack(*enemy) && own->healthHandler)
    {
        own->healthHandler->DamagePart(tuning.side_attack_damage, {}, false);
        dealt = true;
    }
    // A contact that dealt no damage makes no particles, and contact(0) needs at least one contact
    // point.
    if (dealt && ParticleManager::instance && !collision.contacts.empty())
        ParticleManager::instance->GenerateCarCollisionParticle(collision.contact(0).point);
}
} // namespace game

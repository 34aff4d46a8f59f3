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

GW_RECORD(PlayerCarController::Tuning)
{
    GW_FIELD(straightenRate).min(0.0f).max(1.0f);
    GW_FIELD(slowPhaseTime).min(0.0f);
    GW_FIELD(slowTimeRate).min(0.0f);
    GW_FIELD(fastTimeRate).min(0.0f);
    GW_FIELD(returnSpeed).min(0.0f);
    GW_FIELD(bashPrepareTime).min(0.0f);
    GW_FIELD(bashYawScale);
    GW_FIELD(bashSlowDrift);
    GW_FIELD(bashFastDrift);
    GW_FIELD(bashReach);
    GW_FIELD(bashReturnDrift);
    GW_FIELD(bashReturnYawRate).min(0.0f).max(1.0f);
    GW_FIELD(dodgePrepareTime).min(0.0f);
    GW_FIELD(dodgeStraightenRate).min(0.0f).max(1.0f);
    GW_FIELD(dodgeTimeRate).min(0.0f);
    GW_FIELD(dodgeYawScale);
    GW_FIELD(dodgeDrift);
    GW_FIELD(dodgeReach);
    GW_FIELD(dodgeRecoverDrift);
    GW_FIELD(dodgeRecoverYaw);
    GW_FIELD(dodgeRecoverYawRate).min(0.0f).max(1.0f);
    GW_FIELD(dodgeOverX);
    GW_FIELD(brakePrepareTime).min(0.0f);
    GW_FIELD(brakePushScale);
    GW_FIELD(brakeReach);
    GW_FIELD(brakeReturnTime);
    GW_FIELD(secondHopHeight);
    GW_FIELD(secondHopSpeed).min(0.0f);
    GW_FIELD(yawFollowRate).min(0.0f).max(1.0f);
    GW_FIELD(restFollowRate).min(0.0f).max(1.0f);
    GW_FIELD(restYawRate).min(0.0f).max(1.0f);
}

GW_COMPONENT(PlayerCarController)
{
    GW_FIELD(carAttackType);
    GW_FIELD(playerCarFrameTransform).required(); // the body every manoeuvre moves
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
    return !cameraMovement || cameraMovement->cameraViewIndex == 0;
}

float PlayerCarController::curve(int element, float time) const
{
    return element < static_cast<int>(carAttackPattern.size())
               ? carAttackPattern[static_cast<size_t>(element)].evaluate(time)
               : 0;
}

platform::Transform* PlayerCarController::frame() const
{
    return playerCarFrameTransform ? &playerCarFrameTransform->transform() : nullptr;
}

void PlayerCarController::BashAttack()
{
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
    cancelSCAAttack = false;
    isSCAttacking = true;
    carAttackType = kind;
}

float PlayerCarController::ram_time_step(float attack, float dt) const
{
    return dt * (attack < tuning.slowPhaseTime ? tuning.slowTimeRate : tuning.fastTimeRate);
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
        carAttackType = CarAttackType::None;
    };
    return manoeuvre(
        *this, [this] { return frame() != nullptr; }, [this] { return frame(); }, yEulerAngle,
        opening, std::move(swerve), std::move(back), std::move(finish));
}

platform::RoutineHandle PlayerCarController::SCAttack()
{
    const Tuning& t = tuning;
    begin_ram(CarAttackType::Bash);
    auto swerve = [this, &t, attack = 0.0f]() mutable {
        attack += ram_time_step(attack, world().time().delta_time());
        yEulerAngle = curve(kBashYawCurve, attack) * t.bashYawScale;
        xMoveSpeed = attack < t.slowPhaseTime ? t.bashSlowDrift : t.bashFastDrift;
        const bool done = frame()->local_position().x > t.bashReach || cancelSCAAttack;
        if (done)
            xMoveSpeed = t.bashReturnDrift;
        return done;
    };
    auto back = [this, &t] {
        yEulerAngle = platform::lerp(yEulerAngle, 0.0f, t.bashReturnYawRate);
        platform::Transform* f = frame();
        platform::vec3 p = f->local_position();
        p.x -= t.returnSpeed * world().time().delta_time();
        f->set_local_position(p);
        return p.x <= 0;
    };
    return start_routine(frame_manoeuvre({t.bashPrepareTime, t.straightenRate}, std::move(swerve),
                                         std::move(back), true));
}

platform::RoutineHandle PlayerCarController::Dodge()
{
    const Tuning& t = tuning;
    carAttackType = CarAttackType::Dodge;
    auto swerve = [this, &t, attack = 0.0f]() mutable {
        attack += t.dodgeTimeRate * world().time().delta_time();
        yEulerAngle = curve(kDodgeYawCurve, attack) * t.dodgeYawScale;
        xMoveSpeed = t.dodgeDrift;
        const bool done = frame()->local_position().x < t.dodgeReach;
        if (done)
            xMoveSpeed = t.dodgeRecoverDrift;
        return done;
    };
    auto back = [this, &t] {
        yEulerAngle = platform::lerp(yEulerAngle, t.dodgeRecoverYaw, t.dodgeRecoverYawRate);
        if (!(frame()->local_position().x > t.dodgeOverX))
            return false;
        platform::log_info("Player Dodge Over......");
        return true;
    };
    return start_routine(frame_manoeuvre({t.dodgePrepareTime, t.dodgeStraightenRate},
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
        p.z += curve(kBrakePushCurve, attack) * t.brakePushScale * dt;
        f->set_local_position(p);
        return p.z > t.brakeReach;
    };
    auto back = [this, &t] {
        platform::Transform* f = frame();
        platform::vec3 p = f->local_position();
        p.z -= t.returnSpeed * world().time().delta_time();
        f->set_local_position(p);
        return p.z < 0;
    };
    return start_routine(frame_manoeuvre({t.brakePrepareTime, t.straightenRate}, std::move(push),
                                         std::move(back), true));
}

platform::RoutineHandle PlayerCarController::DodgeCartoonJump()
{
    carAttackType = CarAttackType::DodgeJump;
    platform::Rigidbody* body =
        frame() ? playerCarFrameTransform->get_component<platform::Rigidbody>() : nullptr;
    const uint32_t kept = body ? body->get_constraints() : 0;
    if (body)
        body->set_constraints(platform::kFreezeAll);
    auto hop = [this](float height, float rate) {
        return Phase{[this, height, rate, jump = 0.0f]() mutable {
            platform::Transform* f = frame();
            platform::vec3 p = f->local_position();
            f->set_local_position({p.x, curve(kHopHeightCurve, jump) * height, p.z});
            jump += world().time().delta_time() * curve(kHopRateCurve, jump) * rate;
            return jump > 1;
        }};
    };
    auto land = [this, body, kept] {
        if (body && frame())
            body->set_constraints(kept);
        carAttackType = CarAttackType::None;
    };
    return start_routine(each_frame_in_turn([this] { return frame() != nullptr; }, land, false,
                                            hop(1, 1),
                                            hop(tuning.secondHopHeight, tuning.secondHopSpeed)));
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
        lerpYAngle = platform::lerp(lerpYAngle, yEulerAngle, tuning.yawFollowRate);
        f->set_local_rotation(platform::euler(0, lerpYAngle, 0));
        platform::vec3 p = f->local_position();
        p.x -= lerpYAngle * world().time().fixed_delta_time() * xMoveSpeed;
        f->set_local_position(p);
        break;
    }
    case CarAttackType::None: {
        f->set_local_position(
            platform::lerp(f->local_position(), platform::vec3(0, 0, 0), tuning.restFollowRate));
        platform::vec3 e = f->local_euler_angles();
        e.y = platform::lerp(GetAngle(e.y), 0.0f, tuning.restYawRate);
        f->set_local_euler_angles(e);
        break;
    }
    case CarAttackType::Brake:
    case CarAttackType::DodgeJump:
        break;
    }
}

float PlayerCarController::GetAngle(float angle)
{
    return angle > kWrapAbove ? angle - 360 : angle;
}

void PlayerCarController::ActiveViewHealthBar(int viewNumber)
{
    for (size_t i = 0; i < allViewHealthBars.size(); ++i)
        if (allViewHealthBars[i])
            allViewHealthBars[i]->set_active(static_cast<int>(i) == viewNumber);
}

GW_COMPONENT(PlayerCarFrameCollision)
{
    GW_FIELD(carModuleHandler);
    GW_FIELD(playerCarController);
    GW_FIELD(weaponUpgradeDatas);
    GW_FIELD(bashPowerIndex).min(0.0f);
    GW_FIELD(sideAttackDamage).min(0.0f);
    GW_FIELD(bikeRamDamage).min(0.0f);
}

namespace
{
bool in_side_attack(const CarModuleHandler& car)
{
    return car.carAnimationMovement && car.carAnimationMovement->isSCA;
}

bool destroyed(const CarModuleHandler& car)
{
    return car.moduleIsDestroyed ||
           (car.destructionModule && car.destructionModule->moduleIsDestroyed);
}
} // namespace

void PlayerCarFrameCollision::start()
{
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
        if (auto* bike = collision.object->get_component_in_parent<DestructionModuleHandler>())
            bike->UpdateModuleHealth(bikeRamDamage, {});
    }
}

void PlayerCarFrameCollision::enemy_car_contact(const platform::Collision& collision)
{
    CarModuleHandler* enemy = collision.object->get_component_in_parent<CarModuleHandler>();
    CarModuleHandler* own = carModuleHandler.get();
    if (!own || destroyed(*own) || !enemy || destroyed(*enemy))
        return;
    bool dealt = false;
    if (playerCarController && playerCarController->isSCAttacking)
    {
        if (in_side_attack(*enemy))
            enemy->carAnimationMovement->cancelSCAAttack = true;
        if (enemy->healthHandler && weaponUpgradeDatas)
        {
            enemy->healthHandler->DamagePart(
                static_cast<int>(weaponUpgradeDatas->GetPowerUpDamageByLevel(bashPowerIndex)), {},
                false);
            dealt = true;
        }
    }
    else if (in_side_attack(*enemy) && own->healthHandler)
    {
        own->healthHandler->DamagePart(sideAttackDamage, {}, false);
        dealt = true;
    }
    if (dealt && ParticleManager::instance && !collision.contacts.empty())
        ParticleManager::instance->GenerateCarCollisionParticle(collision.contact(0).point);
}
} // namespace game

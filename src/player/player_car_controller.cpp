#include "player/player_car_controller.h"

#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "damage/particle_manager.h"
#include "enemies/car_animation_movement.h"
#include "enemies/car_module_handler.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player/camera_movement.h"
#include "progression/weapon_upgrades_data.h"

#include <string>

namespace game
{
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
    GW_FIELD(playerCarFrameTransform);
    GW_FIELD(carAttackPattern);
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

void PlayerCarController::start()
{
    if (!cameraMovement)
        cameraMovement = CameraMovement::instance;
    if (carAttackPattern.size() <= kHopRateCurve)
        platform::log_error(object().name + ": PlayerCarController.carAttackPattern needs " +
                            std::to_string(kHopRateCurve + 1) + " curves, has " +
                            std::to_string(carAttackPattern.size()));
    if (!playerCarFrameTransform)
        platform::log_error(object().name +
                            ": PlayerCarController.playerCarFrameTransform is not set; the car "
                            "makes no manoeuvres");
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

bool PlayerCarController::straighten(float& prepare, float rate)
{
    platform::Transform* f = frame();
    yEulerAngle = platform::lerp(yEulerAngle, 0.0f, rate);
    platform::vec3 p = f->local_position();
    f->set_local_position({platform::lerp(p.x, 0.0f, rate), p.y, p.z});
    prepare -= world().time().delta_time();
    return prepare <= 0;
}

platform::RoutineHandle PlayerCarController::SCAttack()
{
    return start_routine(side_attack());
}

platform::RoutineHandle PlayerCarController::Dodge()
{
    return start_routine(dodge());
}

platform::RoutineHandle PlayerCarController::BrakeAttack()
{
    return start_routine(brake_attack());
}

platform::RoutineHandle PlayerCarController::DodgeCartoonJump()
{
    return start_routine(dodge_cartoon_jump());
}

// The frame eases back to straight for `prepare` seconds, then holds one more frame.
platform::Routine PlayerCarController::straighten_first(float prepare, float rate)
{
    while (frame() && !straighten(prepare, rate))
        co_await platform::end_of_frame();
    if (frame())
        co_await platform::end_of_frame();
}

platform::Routine PlayerCarController::side_attack()
{
    const Tuning& t = tuning;
    begin_ram(CarAttackType::Bash);
    float attack = 0;
    co_await start_routine(straighten_first(t.bashPrepareTime, t.straightenRate));
    for (bool done = false; !done;)
    {
        platform::Transform* f = frame();
        if (!f)
            break;
        const float dt = world().time().delta_time();
        attack += ram_time_step(attack, dt);
        yEulerAngle = curve(kBashYawCurve, attack) * t.bashYawScale;
        xMoveSpeed = attack < t.slowPhaseTime ? t.bashSlowDrift : t.bashFastDrift;
        done = f->local_position().x > t.bashReach || cancelSCAAttack;
        if (done)
            xMoveSpeed = t.bashReturnDrift;
        co_await platform::end_of_frame();
    }
    for (;;)
    {
        platform::Transform* f = frame();
        if (!f)
            break;
        yEulerAngle = platform::lerp(yEulerAngle, 0.0f, t.bashReturnYawRate);
        platform::vec3 p = f->local_position();
        p.x -= t.returnSpeed * world().time().delta_time();
        f->set_local_position(p);
        if (p.x <= 0)
            break;
        co_await platform::end_of_frame();
    }
    isSCAttacking = false;
    carAttackType = CarAttackType::None;
}

platform::Routine PlayerCarController::dodge()
{
    const Tuning& t = tuning;
    carAttackType = CarAttackType::Dodge;
    float attack = 0;
    co_await start_routine(straighten_first(t.dodgePrepareTime, t.dodgeStraightenRate));
    for (bool done = false; !done;)
    {
        platform::Transform* f = frame();
        if (!f)
            break;
        attack += t.dodgeTimeRate * world().time().delta_time();
        yEulerAngle = curve(kDodgeYawCurve, attack) * t.dodgeYawScale;
        xMoveSpeed = t.dodgeDrift;
        done = f->local_position().x < t.dodgeReach;
        if (done)
            xMoveSpeed = t.dodgeRecoverDrift;
        co_await platform::end_of_frame();
    }
    for (;;)
    {
        platform::Transform* f = frame();
        if (!f)
            break;
        yEulerAngle = platform::lerp(yEulerAngle, t.dodgeRecoverYaw, t.dodgeRecoverYawRate);
        if (f->local_position().x > t.dodgeOverX)
        {
            platform::log_info("Player Dodge Over......");
            break;
        }
        co_await platform::end_of_frame();
    }
    carAttackType = CarAttackType::None;
}

platform::Routine PlayerCarController::brake_attack()
{
    const Tuning& t = tuning;
    begin_ram(CarAttackType::Brake);
    float attack = 0;
    co_await start_routine(straighten_first(t.brakePrepareTime, t.straightenRate));
    for (bool done = false; !done;)
    {
        platform::Transform* f = frame();
        if (!f)
            break;
        const float dt = world().time().delta_time();
        attack += ram_time_step(attack, dt);
        platform::vec3 p = f->local_position();
        p.z += curve(kBrakePushCurve, attack) * t.brakePushScale * dt;
        f->set_local_position(p);
        done = p.z > t.brakeReach;
        if (done)
            attack = t.brakeReturnTime;
        co_await platform::end_of_frame();
    }
    for (;;)
    {
        platform::Transform* f = frame();
        if (!f)
            break;
        const float dt = world().time().delta_time();
        attack -= dt;
        platform::vec3 p = f->local_position();
        p.z -= t.returnSpeed * dt;
        f->set_local_position(p);
        if (p.z < 0)
            break;
        co_await platform::end_of_frame();
    }
    isSCAttacking = false;
    carAttackType = CarAttackType::None;
}

platform::Routine PlayerCarController::dodge_cartoon_jump()
{
    carAttackType = CarAttackType::DodgeJump;
    platform::Rigidbody* body =
        frame() ? playerCarFrameTransform->get_component<platform::Rigidbody>() : nullptr;
    const uint32_t kept = body ? body->get_constraints() : 0;
    if (body)
        body->set_constraints(platform::kFreezeAll);
    float height = 1;
    float rate = 1;
    for (int hop = 0; hop < 2; ++hop)
    {
        float jump = 0;
        for (bool done = false; !done;)
        {
            platform::Transform* f = frame();
            if (!f)
                break;
            platform::vec3 p = f->local_position();
            f->set_local_position({p.x, curve(kHopHeightCurve, jump) * height, p.z});
            jump += world().time().delta_time() * curve(kHopRateCurve, jump) * rate;
            done = jump > 1;
            co_await platform::end_of_frame();
        }
        rate = tuning.secondHopSpeed;
        height = tuning.secondHopHeight;
    }
    if (body && frame())
        body->set_constraints(kept);
    carAttackType = CarAttackType::None;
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

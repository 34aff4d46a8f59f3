// DestructionModuleHandler: a unit (enemy car, enemy bike, the player's car) made of damageable
// parts. It forwards every part's damage to the module-health part, keeps the health bar current,
// and ends the unit: tells the wave (enemy) or the game controller (player), or tears it apart.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/render/material.h"

#include <vector>

namespace game
{
class DMPartDamageHandler;
class EnemyModuleHandler;
class HealthBarRefs;
class IceEffectHandler;

class DestructionModuleHandler final : public platform::Component
{
public:
    GW_ENUM(PlayerSide, Player, Enemy);

    // Element 4 is the body part that takes the extra spin of AddAdditionalVelocityToCarBody.
    std::vector<platform::Ref<DMPartDamageHandler>> dMPartDamageHandlers;
    bool moduleIsDestroyed = false;
    bool removeAllPartsCalled = false;
    PlayerSide playerSide = PlayerSide::Enemy;
    platform::Ref<EnemyModuleHandler> enemyModuleHandler; // absent on the player's car
    platform::Ref<DMPartDamageHandler> moduleHealthHandler;
    platform::Ref<HealthBarRefs> healthBar;
    platform::MaterialPtr flashMaterial;
    platform::Ref<IceEffectHandler> iceAttackHandler;

    void UpdateModuleHealth(int var, platform::Ref<DMPartDamageHandler> dMPartDamageHandler);
    void RemovePart(platform::Ref<DMPartDamageHandler> var);
    void RemoveAllParts();
    void SetIceAttack(float damage);
    void AddAdditionalVelocityToCarBody(platform::vec3 addAdditionalVelocity,
                                        platform::vec3 addAdditionalTorque);
    platform::RoutineHandle UpdateHealthAtStart();

private:
    void start() override;
    platform::Routine update_health_at_start();
    void share_destroyed();
    bool parts_removed_ = false; // the list has lost parts that broke off
};
} // namespace game

#include "damage/destruction_module_handler.h"

#include "damage/dm_part_damage_handler.h"
#include "damage/health_bar_refs.h"
#include "damage/health_handler.h"
#include "damage/ice_effect_handler.h"
#include "damage/particle_manager.h"
#include "enemies/car_module_handler.h"
#include "enemies/enemy_module_handler.h"
#include "flow/game_manager.h"
#include "platform/core/world.h"
#include "platform/render/material_codec.h"
#include "player/player_weapon_controller.h"

#include <algorithm>

namespace game
{
GW_COMPONENT(DestructionModuleHandler)
{
    GW_FIELD(dMPartDamageHandlers);
    GW_FIELD(moduleIsDestroyed);
    GW_FIELD(removeAllPartsCalled);
    GW_FIELD(playerSide);
    GW_FIELD(enemyModuleHandler);
    GW_FIELD(moduleHealthHandler).required();
    GW_FIELD(healthBar);
    GW_FIELD(flashMaterial);
    GW_FIELD(iceAttackHandler);
    GW_OP(UpdateModuleHealth);
    GW_OP(RemovePart);
    GW_OP(RemoveAllParts);
    GW_OP(SetIceAttack);
    GW_OP(AddAdditionalVelocityToCarBody);
    GW_OP(UpdateHealthAtStart);
}

void DestructionModuleHandler::start()
{
    if (!enemyModuleHandler)
        enemyModuleHandler = get_component<EnemyModuleHandler>();
    if (!healthBar)
        healthBar = object().get_component_in_children<HealthBarRefs>();
    // Checked once here rather than on every hit: the bar divides by this start health.
    if (!healthBar)
        platform::report_fault(*this, "healthBar", "the unit has no health bar");
    UpdateHealthAtStart();
}

platform::RoutineHandle DestructionModuleHandler::UpdateHealthAtStart()
{
    return start_routine(update_health_at_start());
}

platform::Routine DestructionModuleHandler::update_health_at_start()
{
    // By the end of the frame every part has taken its own start health.
    co_await platform::end_of_frame();
    UpdateModuleHealth(0, moduleHealthHandler);
}

void DestructionModuleHandler::UpdateModuleHealth(
    int var, platform::Ref<DMPartDamageHandler> dMPartDamageHandler)
{
    if (moduleIsDestroyed)
        return;
    // Naming the source keeps the module-health part from flashing or forwarding it back.
    if (moduleHealthHandler != dMPartDamageHandler)
        moduleHealthHandler->DamagePart(var, dMPartDamageHandler, false);
    // The forwarding may have torn the unit apart; the bar still shows the final health.
    HealthHandler& health = *moduleHealthHandler->healthHandler;
    healthBar->UpdateHealthBar(health.startHealth, health.currentHealth);
}

void DestructionModuleHandler::RemovePart(platform::Ref<DMPartDamageHandler> var)
{
    if (!moduleIsDestroyed)
    {
        if (var && var->canDestroyWholeModule)
        {
            moduleIsDestroyed = true;
            if (playerSide == PlayerSide::Enemy)
            {
                if (enemyModuleHandler)
                    enemyModuleHandler->RemoveModuleFromCrowd();
            }
            else if (GameManager::instance)
                GameManager::instance->GameOver();
        }
        parts_removed_ |= std::erase(dMPartDamageHandlers, var) > 0;
    }
    share_destroyed();
    if (playerSide == PlayerSide::Player)
        if (PlayerWeaponController* pwc = get_component<PlayerWeaponController>())
            pwc->canFire = !moduleIsDestroyed;
    if (!moduleIsDestroyed || removeAllPartsCalled)
        return;
    world().destroy(object());
}

void DestructionModuleHandler::RemoveAllParts()
{
    if (removeAllPartsCalled)
    {
        moduleIsDestroyed = true;
        return;
    }
    removeAllPartsCalled = true;
    // Parts leave the list while they break off.
    std::vector<platform::Ref<DMPartDamageHandler>> parts = dMPartDamageHandlers;
    for (const platform::Ref<DMPartDamageHandler>& part : parts)
    {
        if (!part)
            continue;
        part->DestroyPart();
        RemovePart(part);
    }
    if (playerSide == PlayerSide::Enemy && enemyModuleHandler)
        enemyModuleHandler->RemoveModuleFromCrowd();
    if (playerSide == PlayerSide::Enemy && ParticleManager::instance)
        ParticleManager::instance->unit_explosion(transform().position());
    world().destroy(object());
    moduleIsDestroyed = true;
    share_destroyed();
}

// The unit's records and its car hub answer for the module, so rams and tyre damage that reach a
// car through its hub see it destroyed.
void DestructionModuleHandler::share_destroyed()
{
    if (playerSide == PlayerSide::Enemy && enemyModuleHandler)
        enemyModuleHandler->moduleIsDestroyed = moduleIsDestroyed;
    if (CarModuleHandler* car = get_component<CarModuleHandler>())
        car->moduleIsDestroyed = moduleIsDestroyed;
}

void DestructionModuleHandler::SetIceAttack(float damage)
{
    if (!iceAttackHandler)
    {
        platform::report_fault(*this, "iceAttackHandler", "an ice hit found no ice effect");
        return;
    }
    iceAttackHandler->SetTargetIceEffect(damage, moduleHealthHandler->healthHandler->startHealth);
}

void DestructionModuleHandler::AddAdditionalVelocityToCarBody(platform::vec3 addAdditionalVelocity,
                                                              platform::vec3 addAdditionalTorque)
{
    if (dMPartDamageHandlers.size() < 5)
    {
        // Once parts have broken off the list is shorter in play: no body is left to spin (a
        // blast breaks many parts of a car in one pass).
        if (parts_removed_)
            return;
        platform::report_fault(*this, "dMPartDamageHandlers",
                               "the car body (element 4) is missing for the extra spin");
        return;
    }
    dMPartDamageHandlers[4]->AddAdditionalVelocity(addAdditionalVelocity, addAdditionalTorque);
}
} // namespace game

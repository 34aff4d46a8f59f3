/*
 * Registers the damage components, and the nested records that belong to some of them, with the
 * platform's registry in a single function. Nothing here runs by itself: the registrations happen
 * when register_damage_types() is called.
 */
#include "damage/accessories_handler.h"
#include "damage/activate_random_object.h"
#include "damage/bike_parts_damage_handler.h"
#include "damage/body_fire_particle_handler.h"
#include "damage/bomb_explosion_collision.h"
#include "damage/car_parts_damage_handler.h"
#include "damage/coin_move_to_target.h"
#include "damage/damage_particle_refs.h"
#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "damage/health_bar_refs.h"
#include "damage/health_handler.h"
#include "damage/ice_effect_handler.h"
#include "damage/material_lerp.h"
#include "damage/particle_manager.h"
#include "damage/ragdoll_handler.h"
#include "damage/ragdoll_parts_collision.h"
#include "damage/timed_removal.h"
#include "game_types.h"
#include "platform/core/registry.h"

namespace game
{
void register_damage_types()
{
    // The nested records come first, ahead of the components they are nested in.
    GW_REGISTER(DMPartDamageHandler::ForceVariables);
    GW_REGISTER(TimedRemoval::Tuning);
    GW_REGISTER(BombExplosionCollision::Tuning);
    GW_REGISTER(ParticleManager::Tuning);
    // The components follow in alphabetical order, ignoring case. A new one needs its header
    // included above as well as its line here, since a name nested in a class can't be reached
    // from a forward declaration.
    GW_REGISTER(AccessoriesHandler);
    GW_REGISTER(ActivateRandomObject);
    GW_REGISTER(BikePartsDamageHandler);
    GW_REGISTER(BodyFireParticleHandler);
    GW_REGISTER(BombExplosionCollision);
    GW_REGISTER(CarPartsDamageHandler);
    GW_REGISTER(CoinMoveToTarget);
    GW_REGISTER(DamageParticleRefs);
    GW_REGISTER(DestructionModuleHandler);
    GW_REGISTER(DMPartDamageHandler);
    GW_REGISTER(HealthBarRefs);
    GW_REGISTER(HealthHandler);
    GW_REGISTER(IceEffectHandler);
    GW_REGISTER(MaterialLerp);
    GW_REGISTER(ParticleManager);
    GW_REGISTER(RagdollHandler);
    GW_REGISTER(RagdollPartsCollision);
    GW_REGISTER(TimedRemoval);
}
} // namespace game

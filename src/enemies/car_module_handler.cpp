/*
 * Publishes the hub's references by name and hands the tyre switch to a shared helper; the hub
 * decides nothing itself, and the parts that meet through it do the work.
 */
#include "enemies/car_module_handler.h"

#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "enemies/car_animation_movement.h"
#include "enemies/car_crowd_handler.h"
#include "enemies/enemy_module_handler.h"
#include "enemies/tire_paticle_position_handler.h"

namespace game
{
GW_COMPONENT(CarModuleHandler)
{
    GW_FIELD(enemyModuleHandler);
    GW_FIELD(destructionModule);
    GW_FIELD(carCrowdHandler);
    GW_FIELD(carAnimationMovement);
    GW_FIELD(moduleIsDestroyed);
    GW_FIELD(tireParticleSystems);
    GW_FIELD(tireSpakleParticles);
    GW_FIELD(healthHandler);
    GW_OP(ToggleTireParticle);
}

// Switches tireParticleSystems only; the objects in tireSpakleParticles are not touched by this
// call.
void CarModuleHandler::ToggleTireParticle(bool var)
{
    toggle_tire_particles(tireParticleSystems, var);
}
} // namespace game

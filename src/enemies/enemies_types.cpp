/*
 * Lists the enemy types for the registry in a single function, with the nested tuning and data
 * records ahead of the components that hold them. The headers above are needed in full, because a
 * nested name such as CarMovement::Tuning cannot be reached through a forward declaration of its
 * class.
 */
#include "enemies/bike_crowd_handler.h"
#include "enemies/bike_enemy_char_controller.h"
#include "enemies/bike_enemy_module_handler.h"
#include "enemies/car_animation_movement.h"
#include "enemies/car_crowd_handler.h"
#include "enemies/car_module_handler.h"
#include "enemies/car_movement.h"
#include "enemies/enemy_car_frame_collisoin.h"
#include "enemies/enemy_crowd_handler.h"
#include "enemies/enemy_fire_handler.h"
#include "enemies/enemy_module_handler.h"
#include "enemies/enemy_shoot_rig_handler.h"
#include "enemies/human_crowd_handler.h"
#include "enemies/humoid_enemy_handler.h"
#include "enemies/multiple_enemy_shoot_handler.h"
#include "enemies/parallax_handler.h"
#include "enemies/parallax_movement.h"
#include "enemies/parallax_to_object.h"
#include "enemies/position_follower.h"
#include "enemies/rig_setup_references.h"
#include "enemies/tire_paticle_position_handler.h"
#include "enemies/unit_coin_drop.h"
#include "enemies/view_health_bars.h"
#include "game_types.h"
#include "platform/core/registry.h"

namespace game
{
// Each type has one line here, so a new one needs both its header above and its own entry below.
void register_enemies_types()
{
    GW_REGISTER(BikeEnemyCharController::Tuning);
    GW_REGISTER(BikeEnemyModuleHandler::Tuning);
    GW_REGISTER(CarMovement::WheelColliders);
    GW_REGISTER(CarMovement::WheelMeshes);
    GW_REGISTER(CarAnimationMovement::Tuning);
    GW_REGISTER(CarMovement::Tuning);
    // These three describe the waves: a ViewViseWavePatterns holds a list of
    // WavePatternModuleData, while a WaveData picks its pattern from such a list by view and
    // position pattern.
    GW_REGISTER(EnemyCrowdHandler::WaveData);
    GW_REGISTER(EnemyCrowdHandler::WavePatternModuleData);
    GW_REGISTER(EnemyCrowdHandler::ViewViseWavePatterns);
    GW_REGISTER(EnemyShootRigHandler::Tuning);
    GW_REGISTER(RigSetupReferences);
    GW_REGISTER(RigReachTuning);
    GW_REGISTER(UnitCoinDrop::Tuning);
    // From here on the entries are in alphabetical order, which makes a missing or doubled
    // component easy to spot.
    GW_REGISTER(BikeCrowdHandler);
    GW_REGISTER(BikeEnemyCharController);
    GW_REGISTER(BikeEnemyModuleHandler);
    GW_REGISTER(CarAnimationMovement);
    GW_REGISTER(CarCrowdHandler);
    GW_REGISTER(CarModuleHandler);
    GW_REGISTER(CarMovement);
    GW_REGISTER(EnemyCarFrameCollisoin);
    GW_REGISTER(EnemyCrowdHandler);
    GW_REGISTER(EnemyFireHandler);
    GW_REGISTER(EnemyModuleHandler);
    GW_REGISTER(EnemyShootRigHandler);
    GW_REGISTER(HumanCrowdHandler);
    GW_REGISTER(HumoidEnemyHandler);
    GW_REGISTER(MultipleEnemyShootHandler);
    GW_REGISTER(ParallaxHandler);
    GW_REGISTER(ParallaxMovement);
    GW_REGISTER(ParallaxToObject);
    GW_REGISTER(PositionFollower);
    GW_REGISTER(TirePaticlePositionHandler);
    GW_REGISTER(UnitCoinDrop);
    GW_REGISTER(ViewHealthBars);
}
} // namespace game

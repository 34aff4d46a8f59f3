/*
 * Registers the player's types with the platform in one call. The nested types and the shared gun
 * record WeaponReferences come first, then the classes that stand on their own. A new type with a
 * field list of its own needs a line here too. Explosion and PlayerCarFrameCollision have no
 * header named after them in the list above; they come in through one of the others.
 */
#include "game_types.h"
#include "platform/core/registry.h"
#include "player/animation_calls.h"
#include "player/auto_shoot_weapon_controller.h"
#include "player/bomb_movement.h"
#include "player/bullet_collision.h"
#include "player/camera_movement.h"
#include "player/destroy_wall.h"
#include "player/drone_shoot_handler.h"
#include "player/gun_shoot_handler.h"
#include "player/pad_aim.h"
#include "player/player_car_controller.h"
#include "player/player_drone_handler.h"
#include "player/player_weapon_controller.h"
#include "player/weapon_container.h"
#include "player/weapon_references.h"

namespace game
{
void register_player_types()
{
    GW_REGISTER(GunShootHandler::FlameThrowerParticleList);
    GW_REGISTER(PlayerCarController::Tuning);
    GW_REGISTER(PlayerCarFrameCollision::Tuning);
    GW_REGISTER(PadAim::Tuning);
    GW_REGISTER(CameraMovement::Tuning);
    GW_REGISTER(WeaponReferences);
    GW_REGISTER(AnimationCalls);
    GW_REGISTER(AutoShootWeaponController);
    GW_REGISTER(BombMovement);
    GW_REGISTER(BulletCollision);
    GW_REGISTER(CameraMovement);
    GW_REGISTER(DestroyWall);
    GW_REGISTER(DroneShootHandler);
    GW_REGISTER(Explosion);
    GW_REGISTER(GunShootHandler);
    GW_REGISTER(PadAim);
    GW_REGISTER(PlayerCarController);
    GW_REGISTER(PlayerCarFrameCollision);
    GW_REGISTER(PlayerDroneHandler);
    GW_REGISTER(PlayerWeaponController);
    GW_REGISTER(WeaponContainer);
}
} // namespace game

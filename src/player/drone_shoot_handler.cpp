/*
 * Moves one drone a fraction of the way per frame towards the point its controller gives for its
 * number, and shoots at the controller's target. start() loads the shot timer and schedules
 * ActiveAttack(), which lets the shooting begin. From then on update() counts the timer down while
 * the controller attacks and calls Fire(), which spawns the projectile and reloads the timer from
 * the upgrade data. Without a controller, or once the game is over, update() does nothing.
 */
#include "player/drone_shoot_handler.h"

#include "flow/game_manager.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particles_system.h"
#include "player/player_drone_handler.h"
#include "progression/weapon_upgrades_data.h"

namespace game
{
GW_COMPONENT(DroneShootHandler)
{
    GW_FIELD(playerDroneHandler);
    GW_FIELD(weaponReferences);
    GW_FIELD(gunPointer);
    GW_FIELD(shootParticleSystem);
    GW_FIELD(tempTimer);
    GW_FIELD(droneNumber);
    GW_FIELD(weaponUpgradesData);
    GW_FIELD(canAttack);
    GW_FIELD(gameManager);
    GW_OP(ActiveAttack);
    GW_OP(Fire);
}

namespace
{
constexpr float kFirstAttackDelay = 0.5f; // seconds after the drone starts
constexpr float kFollowRate = 0.08f;      // of the way to the follow point, each frame
constexpr float kReturnRate = 0.01f;      // of the way to the slot, each frame
} // namespace

void DroneShootHandler::start()
{
    if (weaponReferences.shootParticle)
        shootParticleSystem =
            weaponReferences.shootParticle->get_component_in_children<platform::ParticleSystem>(
                true);
    tempTimer = weaponReferences.timeToShoot;
    weaponUpgradesData = WeaponUpgradesData::instance;
    gameManager = GameManager::instance;
    // The method is named by a string, so renaming ActiveAttack means changing it here too.
    invoke("ActiveAttack", kFirstAttackDelay);
    if (!playerDroneHandler)
        platform::report_fault(*this, "playerDroneHandler", "the drone has no controller");
}

void DroneShootHandler::ActiveAttack()
{
    canAttack = true;
}

void DroneShootHandler::update()
{
    if (!playerDroneHandler ||
        (gameManager && gameManager->gameState == GameManager::GameState::GameOver))
        return;
    PlayerDroneHandler& drones = *playerDroneHandler;
    platform::vec3 p = drones.GetTargetPos(droneNumber);
    const platform::vec3 here = transform().position();
    // A zero point is read as no point: the drone's own position takes its place, so the step
    // below is zero.
    if (p == platform::vec3(0))
        p = here;
    const float f = drones.canDroneFollowTargetPos ? kFollowRate : kReturnRate;
    // At 10 units from the point a frame covers 0.8 when following and 0.1 when returning.
    transform().set_position(here + (p - here) * f);
    if (!drones.isAttacking || !canAttack)
        return;
    // Reached only while attacking, so a pause in the attack keeps the time left.
    tempTimer -= world().time().delta_time();
    if (tempTimer <= 0)
        Fire();
    if (gunPointer)
        gunPointer->transform().look_at(drones.shootTargetPos);
}

void DroneShootHandler::Fire()
{
    const WeaponReferences& w = weaponReferences;
    if (!w.loadPrefab || !w.spawnPoint || !playerDroneHandler)
    {
        platform::report_fault(*this, "weaponReferences", "no projectile or spawn point");
        return;
    }
    const platform::vec3 from = w.spawnPoint->transform().position();
    platform::Object& shot =
        world().instantiate(*w.loadPrefab, from, w.loadPrefab->transform().rotation());
    shot.set_active(true);
    const platform::vec3 to = playerDroneHandler->shootTargetPos - from;
    const float length = glm::length(to);
    // An offset of (3, 0, 4) has length 5, so speed 10 gives (6, 0, 8). A zero offset cannot be
    // divided by its length and gives a shot at rest.
    if (platform::Rigidbody* rb = shot.get_component<platform::Rigidbody>())
        rb->set_velocity(length > 0 ? to / length * w.speed : platform::vec3(0));
    if (weaponUpgradesData)
        tempTimer = weaponUpgradesData->GetDroneShootTimer();
    if (shootParticleSystem)
        shootParticleSystem->play();
}
} // namespace game

/*
 * Spends a countdown while the rig above holds its aim steady and launches one projectile copy at
 * the rig's target each time it runs out. start() finds the rig and the muzzle effect, update()
 * runs the countdown and Fire() spawns the shot and refills it. The rig's cycle writes canShoot,
 * which the gun only reads.
 */
#include "enemies/enemy_fire_handler.h"

#include "enemies/enemy_shoot_rig_handler.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particles_system.h"
#include "player/bullet_collision.h"

namespace game
{
GW_COMPONENT(EnemyFireHandler)
{
    GW_FIELD(weaponReferences);
    GW_FIELD(bikeEnemy);
    GW_FIELD(tempTimer);
    GW_FIELD(shootParticleSystem);
    GW_OP(Fire);
    GW_CHECK(check_load);
}

// A shot is launched by its body's velocity and does its harm through its own contact, so a
// template without either would fire shots that fall or pass through the player unseen.
void EnemyFireHandler::check_load(platform::RuleFaults& faults) const
{
    const platform::Object* shot = weaponReferences.loadPrefab.get();
    if (!shot)
    {
        faults.add("weaponReferences.loadPrefab", "no projectile template");
        // The checks below read components of the template, so they cannot run without one.
        return;
    }
    if (!weaponReferences.spawnPoint)
        faults.add("weaponReferences.spawnPoint", "no muzzle");
    if (!shot->get_component<platform::Rigidbody>())
        faults.add("weaponReferences.loadPrefab",
                   "the projectile template " + shot->name + " has no Rigidbody");
    if (!shot->get_component<BulletCollision>())
        faults.add("weaponReferences.loadPrefab",
                   "the projectile template " + shot->name + " has no BulletCollision");
}

void EnemyFireHandler::start()
{
    bikeEnemy = object().get_component_in_parent<EnemyShootRigHandler>();
    tempTimer = weaponReferences.timeToShoot;
    if (weaponReferences.shootParticle)
        shootParticleSystem =
            weaponReferences.shootParticle->get_component_in_children<platform::ParticleSystem>(
                true);
    if (!bikeEnemy)
        platform::report_fault(*this, "bikeEnemy", "the gun has no EnemyShootRigHandler above it");
}

void EnemyFireHandler::update()
{
    // The countdown freezes between aims instead of refilling: with 0.2 seconds left when the aim
    // drops, the next steady aim fires after 0.2 seconds.
    if (!bikeEnemy || !bikeEnemy->canShoot)
        return;
    tempTimer -= world().time().delta_time();
    if (tempTimer <= 0)
        Fire();
}

void EnemyFireHandler::Fire()
{
    // Without a target the countdown stays spent and the shot comes as soon as there is one.
    if (!bikeEnemy || !bikeEnemy->target || !weaponReferences.loadPrefab ||
        !weaponReferences.spawnPoint)
        return;
    const platform::Object& tmpl = *weaponReferences.loadPrefab;
    const platform::vec3 from = weaponReferences.spawnPoint->transform().position();
    platform::Object& shot = world().instantiate(tmpl, from, tmpl.transform().rotation());
    shot.set_active(true);
    const platform::vec3 offset = bikeEnemy->target->transform().position() - from;
    const float length = glm::length(offset);
    // A target right at the muzzle gives no direction; dividing by that length would put NaN into
    // the velocity, so the shot gets zero velocity instead.
    const platform::vec3 direction = length < 0.00001f ? platform::vec3(0) : offset / length;
    if (platform::Rigidbody* rb = shot.get_component<platform::Rigidbody>())
        rb->set_velocity(direction * weaponReferences.speed);
    // Refilled in full, not topped up: a countdown that ended at -0.02 with an interval of 0.5
    // starts again at 0.5, not 0.48.
    tempTimer = weaponReferences.timeToShoot;
    if (shootParticleSystem)
        shootParticleSystem->play();
}
} // namespace game

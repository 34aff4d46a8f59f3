/*
 * Runs one gun from the state of the weapon controller found among its parents: whether it may
 * fire, whether the screen is touched and where the aim point is. update() counts the timer down,
 * calls Fire() when it has run out under a touch, turns the barrel, and then hands the touch to
 * the flames or the beam if the gun is of that type. Fire() takes damage, speed and the next
 * interval from the upgrade levels under the gun's weapon number. The flames remember their last
 * view and state, so they are switched on a change alone.
 */
#include "player/gun_shoot_handler.h"

#include "flow/sound_manager.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particles_system.h"
#include "player/bullet_collision.h"
#include "player/camera_movement.h"
#include "player/player_weapon_controller.h"
#include "progression/weapon_upgrades_data.h"

namespace game
{
GW_RECORD(GunShootHandler::FlameThrowerParticleList)
{
    GW_FIELD(flameThrowerParticlesByView);
}

GW_COMPONENT(GunShootHandler)
{
    GW_FIELD(playerWeaponController);
    GW_FIELD(weaponUpgradeDatas);
    GW_FIELD(cameraMovement);
    GW_FIELD(gunPointer);
    GW_FIELD(tempTimer);
    GW_FIELD(shootParticleSystem);
    GW_FIELD(weaponReferences);
    GW_FIELD(beamLineRenderer);
    GW_FIELD(beamParticles);
    GW_FIELD(flameThrowerParticleLists);
    GW_FIELD(currentSide);
    GW_FIELD(preFlameBool);
    GW_OP(Fire);
    GW_OP(SetIceBeam);
    GW_OP(ActiveFlameThrower);
}

void GunShootHandler::start()
{
    playerWeaponController = object().get_component_in_parent<PlayerWeaponController>();
    weaponUpgradeDatas = WeaponUpgradesData::instance;
    cameraMovement = CameraMovement::instance;
    tempTimer = weaponReferences.timeToShoot;
    if (weaponReferences.shootParticle)
        shootParticleSystem =
            weaponReferences.shootParticle->get_component_in_children<platform::ParticleSystem>(
                true);
    if (!playerWeaponController)
        platform::report_fault(*this, "playerWeaponController",
                               "the gun is not on the player's car");
}

void GunShootHandler::update()
{
    PlayerWeaponController& car = *playerWeaponController;
    if (!car.canFire)
        return; // the beam and the flames keep their last state
    // The timer also runs while the screen is not touched, so after a long enough rest the first
    // touch fires in the same frame.
    tempTimer -= world().time().delta_time();
    // Reset to the full interval at each shot: shots come at the interval rounded up to frames.
    if (tempTimer <= 0 && car.isTouchingScreen)
        Fire();
    if (gunPointer)
        gunPointer->transform().look_at(car.shootTargetPos);
    // Runs in addition to Fire(), so these two types launch projectiles as well. The touch is
    // passed on even when false, which is what turns the flames or beam off.
    if (weaponReferences.weaponType == WeaponContainer::WeaponType::FlameThrower)
        ActiveFlameThrower(car.isTouchingScreen);
    else if (weaponReferences.weaponType == WeaponContainer::WeaponType::IceBeam)
        SetIceBeam(car.isTouchingScreen);
}

void GunShootHandler::Fire()
{
    const platform::Object& tmpl = *weaponReferences.loadPrefab;
    platform::vec3 from = weaponReferences.spawnPoint->transform().position();
    platform::Object& shot = world().instantiate(tmpl, from, tmpl.transform().rotation());
    int number = weaponReferences.weaponNumber;
    WeaponUpgradesData& levels = *weaponUpgradeDatas;
    // The damage is stored on this shot, so a later upgrade leaves shots in flight unchanged. The
    // cast drops the fraction: 12.9 becomes 12.
    if (BulletCollision* bullet = shot.get_component<BulletCollision>())
        bullet->DamageAmount = static_cast<int>(levels.GetWeaponDamageLevelValue(number));
    else
        platform::report_fault(*this, "weaponReferences.loadPrefab",
                               "the projectile template has no BulletCollision");
    // Comes after the damage is set, so a shot made from an inactive template already carries it
    // when it wakes.
    shot.set_active(true);
    platform::vec3 to = playerWeaponController->shootTargetPos;
    platform::vec3 offset = to - from;
    // Normalizing a zero offset would divide by zero, so an aim point exactly at the muzzle gives
    // a shot with no velocity and no turn.
    platform::vec3 direction = glm::length(offset) > 0 ? glm::normalize(offset) : platform::vec3(0);
    if (glm::length(offset) > 0)
        shot.transform().look_at(to); // its tracer trails along its flight
    if (platform::Rigidbody* rb = shot.get_component<platform::Rigidbody>())
        rb->set_velocity(direction * levels.GetWeaponSpeedLevelValue(number));
    tempTimer = levels.GetWeaponShootTimerLevelValue(number);
    if (shootParticleSystem)
        shootParticleSystem->play();
    if (SoundManager::instance)
        SoundManager::instance->play_shot(number);
}

void GunShootHandler::SetIceBeam(bool active)
{
    platform::vec3 muzzle = weaponReferences.spawnPoint->transform().position();
    platform::vec3 aim = playerWeaponController->shootTargetPos;
    if (beamLineRenderer)
    {
        // The ends are moved before the switch, so a beam that comes on already lies between the
        // present muzzle and aim point.
        beamLineRenderer->set_position(0, muzzle);
        beamLineRenderer->set_position(1, aim);
        beamLineRenderer->object().set_active(active);
    }
    for (size_t i = 0; i < beamParticles.size(); ++i)
        if (beamParticles[i])
        {
            // The first two objects follow the beam's ends; further ones are switched on and off
            // where they stand.
            if (i < 2)
                beamParticles[i]->transform().set_position(i == 0 ? muzzle : aim);
            beamParticles[i]->set_active(active);
        }
}

void GunShootHandler::ActiveFlameThrower(bool active)
{
    int view = cameraMovement ? cameraMovement->cameraViewIndex : 0;
    // Called every frame while the gun may fire, so without this check the flames would be stopped
    // and started again each time.
    if (currentSide == view && active == preFlameBool)
        return;
    currentSide = view;
    // Stops the flames of all views, not just the new one, because a camera change leaves those of
    // the former view playing.
    for (const FlameThrowerParticleList& list : flameThrowerParticleLists)
        for (const platform::Ref<platform::ParticleSystem>& flames :
             list.flameThrowerParticlesByView)
            if (flames)
                flames->stop();
    // Stored before both returns below: a view without flames is then reported once per change,
    // not every frame.
    preFlameBool = active;
    if (!active)
        return;
    if (currentSide < 0 || static_cast<size_t>(currentSide) >= flameThrowerParticleLists.size())
    {
        platform::report_fault(*this, "flameThrowerParticleLists",
                               "no flames for camera view " + std::to_string(currentSide));
        return;
    }
    for (const platform::Ref<platform::ParticleSystem>& flames :
         flameThrowerParticleLists[static_cast<size_t>(currentSide)].flameThrowerParticlesByView)
        if (flames)
            flames->play();
}
} // namespace game

// GunShootHandler: one of the player car's guns. While the trigger is held it fires projectiles at
// the aim point at its level's interval, speed and damage; the ice beam also draws its beam and
// the flame thrower plays the flames of the present camera view.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "player/weapon_references.h"

#include <vector>

namespace platform
{
class ParticleSystem;
class LineRenderer;
} // namespace platform

namespace game
{
class PlayerWeaponController;
class WeaponUpgradesData;
class CameraMovement;

class GunShootHandler final : public platform::Component
{
public:
    struct FlameThrowerParticleList
    {
        using gw_record_tag = void;
        std::vector<platform::Ref<platform::ParticleSystem>> flameThrowerParticlesByView;
    };

    platform::Ref<PlayerWeaponController> playerWeaponController;
    platform::Ref<WeaponUpgradesData> weaponUpgradeDatas;
    platform::Ref<CameraMovement> cameraMovement;
    platform::Ref<platform::Object> gunPointer; // the visible barrel
    float tempTimer = 0;                        // seconds until the gun may fire again
    platform::Ref<platform::ParticleSystem> shootParticleSystem;
    WeaponReferences weaponReferences;
    platform::Ref<platform::LineRenderer> beamLineRenderer;
    std::vector<platform::Ref<platform::Object>> beamParticles; // 0 at the muzzle, 1 at the aim
    std::vector<FlameThrowerParticleList> flameThrowerParticleLists; // by camera view index
    int currentSide = 100; // matches no view, so the first frame sets the flames
    bool preFlameBool = false;

    void Fire();
    void SetIceBeam(bool active);
    void ActiveFlameThrower(bool active);

private:
    void start() override;
    void update() override;
};
} // namespace game

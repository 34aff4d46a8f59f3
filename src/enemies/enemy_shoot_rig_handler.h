// EnemyShootRigHandler: one gunman's endless cycle of pausing, aiming at the player and lowering.
// While the aim is steady it raises `canShoot`; the gun below it (EnemyFireHandler) does the
// firing. The unit's MultipleEnemyShootHandler gives it the difficulty and the destroyed flag.
#pragma once

#include "enemies/rig_setup_references.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <span>
#include <string>
#include <vector>

namespace platform
{
class Animator;
}

namespace game
{
class MultipleEnemyShootHandler;
class EnemyModuleHandler;
class CarPartsDamageHandler;

class EnemyShootRigHandler final : public platform::Component
{
public:
    GW_ENUM(ShootType, AimGun, Riffle, MachineGun);
    using RigSetupReferences = game::RigSetupReferences;

    // Our own timings around the design's cycle; the defaults are the game's.
    struct Tuning
    {
        using gw_record_tag = void;
        float timing_spread = 0.9f;  // pauses and aims are drawn this far around their means
        float steady_seconds = 0.7f; // an aim is steady (the gun may fire) after this long
        RigReachTuning reach;
    };

    ShootType shootType = ShootType::AimGun;
    bool canShoot = false;
    std::vector<RigSetupReferences> rigRefs; // 0 the head's target, handNumber the hand's
    platform::vec3 startLocalPosRHRigTarget{0, 0, 0};
    platform::vec3 startEulerAnglesRHRigTarget{0, 0, 0};
    platform::vec3 startHeadAimLocalPos{0, 0, 0};
    int handNumber = 0;
    platform::Ref<MultipleEnemyShootHandler> multipleEnemyShootHandler;
    platform::Ref<platform::Object> target;
    std::vector<float> aimShootTime; // mean seconds of one aim, by difficulty
    std::vector<float> shootDelay;   // mean seconds of the pause before an aim, by difficulty
    platform::Ref<platform::Animator> CharAnimator;
    Tuning tuning;

    platform::RoutineHandle ShootOnPlayer();
    platform::RoutineHandle RiffleShoot();
    platform::RoutineHandle MachineShoot();

    void check_load(platform::RuleFaults& faults) const;

private:
    void start() override;
    platform::Routine shoot_on_player();
    platform::Routine body_turning_cycle(bool rifle);
    struct Timings
    {
        float pause = 0, aim = 0; // seconds
    };
    Timings draw_timings();
    float timing(const std::vector<float>& list, const char* field);
    const EnemyModuleHandler* unit() const;
    bool unit_destroyed() const;
    void set_anim(int value);
    RigPose pose();

    // The gunman himself when he is a piece of his vehicle: once shot down (or gone) he no longer
    // aims, though his unit drives on.
    platform::Ref<CarPartsDamageHandler> character_;
    bool rides_as_piece_ = false;
};
} // namespace game

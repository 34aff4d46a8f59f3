// BikeEnemyCharController: a bike rider who, from time to time, points the aiming hand and turns
// the head towards the player and then lets them spring back. It deals no damage itself.
#pragma once

#include "enemies/rig_setup_references.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <vector>

namespace game
{
class EnemyModuleHandler;

class BikeEnemyCharController final : public platform::Component
{
public:
    using RigSetupReferences = game::RigSetupReferences;

    // Our own timings of the rider's cycle; the defaults are the game's.
    struct Tuning
    {
        using gw_record_tag = void;
        float pause_min = 4; // seconds before an aim, drawn in [pause_min, pause_max]
        float pause_max = 7;
        float aim_min = 3; // seconds of an aim, drawn in [aim_min, aim_max]
        float aim_max = 5;
        RigReachTuning reach;
    };

    platform::Ref<platform::Object> target;
    std::vector<RigSetupReferences> rigRefs; // 0 the head's target, handNumber the hand's
    platform::vec3 startLocalPosRHRigTarget{0, 0, 0};
    platform::vec3 startEulerAnglesRHRigTarget{0, 0, 0};
    platform::vec3 startHeadAimLocalPos{0, 0, 0};
    int handNumber = 0;
    platform::Ref<EnemyModuleHandler> enemyModule;
    Tuning tuning;

private:
    void start() override;
    platform::Routine aim_cycle();
    RigPose pose();
};
} // namespace game

/*
 * Runs a rider's repeating cycle: wait, aim at the target, lower the arm, begin again. start
 * records the rest pose, looks up the target and the module, and only then launches the cycle that
 * uses them. pose() builds a new RigPose from the component's fields on each call, so whatever
 * must last between frames has to live in those fields.
 */
#include "enemies/bike_enemy_char_controller.h"

#include "enemies/enemy_module_handler.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "player/player_weapon_controller.h"

namespace game
{
namespace
{
void tuning_rules(const BikeEnemyCharController::Tuning& t, platform::RuleFaults& faults)
{
    if (t.pause_min > t.pause_max)
        faults.add("pause_min", "is above pause_max");
    if (t.aim_min > t.aim_max)
        faults.add("aim_min", "is above aim_max");
}
} // namespace

GW_RECORD(BikeEnemyCharController::Tuning)
{
    GW_FIELD(pause_min).min(0.0f);
    GW_FIELD(pause_max).min(0.0f);
    GW_FIELD(aim_min).min(0.0f);
    GW_FIELD(aim_max).min(0.0f);
    GW_FIELD(reach);
    reg.rule(&tuning_rules);
}

GW_COMPONENT(BikeEnemyCharController)
{
    GW_FIELD(target);
    GW_FIELD(rigRefs).min_count(1);
    GW_FIELD(startLocalPosRHRigTarget);
    GW_FIELD(startEulerAnglesRHRigTarget);
    GW_FIELD(startHeadAimLocalPos);
    GW_FIELD(handNumber).min(0.0f).index_of("rigRefs");
    GW_FIELD(enemyModule);
    GW_FIELD(tuning);
}

RigPose BikeEnemyCharController::pose()
{
    return RigPose{rigRefs, handNumber, startLocalPosRHRigTarget, startEulerAnglesRHRigTarget,
                   startHeadAimLocalPos};
}

void BikeEnemyCharController::start()
{
    // Must come before the cycle starts, because reach moves the rig out of its rest pose.
    pose().record_rest();
    if (PlayerWeaponController::instance)
        target = &PlayerWeaponController::instance->object();
    enemyModule = get_component<EnemyModuleHandler>();
    start_routine(aim_cycle());
}

platform::Routine BikeEnemyCharController::aim_cycle()
{
    float timer = 0;
    platform::Random& r = world().random();
    // Both times are drawn once per cycle, so a rider may wait 5 s and aim for 4 s, then get other
    // values next time.
    const float pause = r.range(tuning.pause_min, tuning.pause_max);
    const float aim = r.range(tuning.aim_min, tuning.aim_max);
    co_await platform::wait_seconds(pause);
    co_await platform::end_of_frame();

    for (;;)
    {
        // A lost target ends only the aim; the arm is still lowered below.
        if (!target)
            break;
        pose().reach(target->transform().position(), tuning.reach);
        timer += world().time().delta_time();
        if (timer > aim || (enemyModule && enemyModule->moduleIsDestroyed))
            break;
        co_await platform::end_of_frame();
    }
    // From here the timer measures the lowering, against lower_seconds.
    timer = 0;

    for (;;)
    {
        pose().lower(tuning.reach);
        timer += world().time().delta_time();
        if (timer > tuning.reach.lower_seconds)
        {
            pose().settle();
            // The next cycle is a fresh routine, which draws its own times, and this one ends.
            start_routine(aim_cycle());
            co_return;
        }
        co_await platform::end_of_frame();
    }
}
} // namespace game

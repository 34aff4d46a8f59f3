/*
 * Runs each gunman's pause and aim as a routine that resumes at the end of frames and raises or
 * drops canShoot for the gun. start() links the rig to its unit, target and animator, then
 * launches the routine for its shootType. An AimGun rig reaches with its hand and launches a new
 * routine after every aim, while the other two types turn a body inside one lasting loop. Both
 * draw their times from the lists entry for the unit's difficulty and watch unit_destroyed().
 */
#include "enemies/enemy_shoot_rig_handler.h"

#include "damage/car_parts_damage_handler.h"
#include "enemies/enemy_module_handler.h"
#include "enemies/multiple_enemy_shoot_handler.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "player/player_weapon_controller.h"

namespace game
{
namespace
{
// "Anim" values of the gunmen's animators.
constexpr int kRifleSteady = 3;
constexpr int kRifleLowered = 4;
constexpr int kMachineGunManned = 5;

// Used at load, before start() has filled in a missing link, so it searches the parents itself. A
// link whose enemyModule is unset falls back to the EnemyModuleHandler on the link's own object.
const EnemyModuleHandler* unit_of(const platform::Object& rig,
                                  const MultipleEnemyShootHandler* link)
{
    if (link && link->enemyModule)
        return link->enemyModule.get();
    if (!link)
        link = rig.get_component_in_parent<MultipleEnemyShootHandler>();
    return link ? link->object().get_component<EnemyModuleHandler>() : nullptr;
}
} // namespace

GW_RECORD(EnemyShootRigHandler::Tuning)
{
    GW_FIELD(timing_spread).min(0.0f);
    GW_FIELD(steady_seconds).min(0.0f);
    GW_FIELD(reach);
}

GW_COMPONENT(EnemyShootRigHandler)
{
    GW_FIELD(shootType);
    GW_FIELD(canShoot);
    GW_FIELD(rigRefs).min_count(1);
    GW_FIELD(startLocalPosRHRigTarget);
    GW_FIELD(startEulerAnglesRHRigTarget);
    GW_FIELD(startHeadAimLocalPos);
    GW_FIELD(handNumber).min(0.0f).index_of("rigRefs");
    GW_FIELD(multipleEnemyShootHandler);
    GW_FIELD(target);
    GW_FIELD(aimShootTime).min_count(1);
    GW_FIELD(shootDelay).min_count(1);
    GW_FIELD(CharAnimator);
    GW_FIELD(tuning);
    GW_OP(ShootOnPlayer);
    GW_OP(RiffleShoot);
    GW_OP(MachineShoot);
    GW_CHECK(check_load);
}

// The timings are read by the difficulty of the unit the rig sits in: a Medium template that
// derives from an Easy one must bring its own entries.
void EnemyShootRigHandler::check_load(platform::RuleFaults& faults) const
{
    const EnemyModuleHandler* u = unit_of(object(), multipleEnemyShootHandler.get());
    if (!u)
        return;
    // Difficulty is used as an index, so a Medium unit (1) needs two entries and a Hard one (2)
    // three.
    const size_t need = static_cast<size_t>(u->difficulty) + 1;
    const char* name = platform::enum_info<EnemyModuleHandler::Difficulty>().name_of(
        static_cast<int>(u->difficulty));
    for (auto [list, field] :
         {std::pair{&aimShootTime, "aimShootTime"}, std::pair{&shootDelay, "shootDelay"}})
        if (list->size() < need)
            faults.add(std::string(field), "has " + std::to_string(list->size()) +
                                               " entries, but the unit " + u->object().name +
                                               " is " + name);
}

void EnemyShootRigHandler::start()
{
    if (!multipleEnemyShootHandler)
        multipleEnemyShootHandler = object().get_component_in_parent<MultipleEnemyShootHandler>();
    // Must come before a cycle starts, because a pose recorded after a reach would no longer be
    // the rest pose.
    pose().record_rest();
    if (PlayerWeaponController::instance)
        target = &PlayerWeaponController::instance->object();
    CharAnimator = object().get_component_in_children<platform::Animator>();
    if (CharAnimator)
        character_ = CharAnimator->object().get_component<CarPartsDamageHandler>();
    // Remembers that there was a damage handler at the start, so a character_ that is empty later
    // means the gunman is gone, not that he never had one.
    rides_as_piece_ = static_cast<bool>(character_);
    switch (shootType)
    {
    case ShootType::AimGun:
        ShootOnPlayer();
        break;
    case ShootType::Riffle:
        RiffleShoot();
        break;
    case ShootType::MachineGun:
        MachineShoot();
        break;
    }
}

// Built anew for each call, so nothing held only inside the RigPose lasts from one call to the
// next.
RigPose EnemyShootRigHandler::pose()
{
    return RigPose{rigRefs, handNumber, startLocalPosRHRigTarget, startEulerAnglesRHRigTarget,
                   startHeadAimLocalPos};
}

// Null when the link or its enemyModule is unset; timing() then reads entry 0 and unit_destroyed()
// judges by the gunman alone.
const EnemyModuleHandler* EnemyShootRigHandler::unit() const
{
    return multipleEnemyShootHandler ? multipleEnemyShootHandler->enemyModule.get() : nullptr;
}

bool EnemyShootRigHandler::unit_destroyed() const
{
    const EnemyModuleHandler* u = unit();
    if (rides_as_piece_ && (!character_ || character_->destroyed))
        return true; // shot down: the ragdoll lies on the road while his unit drives on
    return u && u->moduleIsDestroyed;
}

// Past the end of the list it reports a fault and goes on with the last entry: difficulty 2 with
// {2.0, 1.5} gives 1.5. An empty list gives 0.
float EnemyShootRigHandler::timing(const std::vector<float>& list, const char* field)
{
    const EnemyModuleHandler* u = unit();
    const size_t d = u ? static_cast<size_t>(u->difficulty) : 0;
    if (d < list.size())
        return list[d];
    // Refused at load for the unit's own difficulty; met here only if the difficulty changed.
    platform::report_fault(*this, field,
                           "no entry for difficulty " + std::to_string(d) + " (" +
                               std::to_string(list.size()) + " entries)");
    return list.empty() ? 0.0f : list.back();
}

EnemyShootRigHandler::Timings EnemyShootRigHandler::draw_timings()
{
    const float d = timing(shootDelay, "shootDelay");
    const float a = timing(aimShootTime, "aimShootTime");
    platform::Random& r = world().random();
    Timings t;
    // A mean of 2 with a spread of 0.9 draws from 1.1 to 2.9. A mean below the spread can draw a
    // negative pause, which body_turning_cycle takes as already over.
    t.pause = r.range(d - tuning.timing_spread, d + tuning.timing_spread);
    t.aim = r.range(a - tuning.timing_spread, a + tuning.timing_spread);
    return t;
}

void EnemyShootRigHandler::set_anim(int value)
{
    if (CharAnimator)
        CharAnimator->set_integer("Anim", value);
}

platform::RoutineHandle EnemyShootRigHandler::ShootOnPlayer()
{
    return start_routine(shoot_on_player());
}

platform::RoutineHandle EnemyShootRigHandler::RiffleShoot()
{
    return start_routine(body_turning_cycle(true));
}

platform::RoutineHandle EnemyShootRigHandler::MachineShoot()
{
    return start_routine(body_turning_cycle(false));
}

// One cycle of pause, aim and lowering, ending with the launch of the next. With an aim of 3
// seconds and steady_seconds at 0.7, canShoot is up for about the last 2.3 seconds of the aim.
platform::Routine EnemyShootRigHandler::shoot_on_player()
{
    float timer = 0;
    const Timings drawn = draw_timings();
    co_await platform::wait_seconds(drawn.pause);
    co_await platform::end_of_frame();

    for (;;)
    {
        // Ends only the aim, not the cycle: the lowering still follows and a new cycle tries again
        // after its pause.
        if (!target || !pose().hand())
            break;
        pose().reach(target->transform().position(), tuning.reach);
        if (timer > tuning.steady_seconds)
            canShoot = true;
        timer += world().time().delta_time();
        // A destroyed unit leaves on the first pass, when timer was still 0 at the steadiness
        // test, so canShoot stays down in all its later cycles.
        if (timer > drawn.aim || unit_destroyed())
            break;
        co_await platform::end_of_frame();
    }
    timer = 0;
    // Dropped before the arm starts to lower, so the gun does not fire during the lowering.
    canShoot = false;

    for (;;)
    {
        const bool has_hand = pose().hand() != nullptr;
        pose().lower(tuning.reach);
        timer += world().time().delta_time();
        if (timer > tuning.reach.lower_seconds || !has_hand)
        {
            pose().settle();
            // The new routine draws fresh timings, and this one returns at once, so the two do not
            // both drive the arm.
            ShootOnPlayer();
            co_return;
        }
        co_await platform::end_of_frame();
    }
}

// The rifleman turns his whole body (the animator's object) and the machine gunner his gun
// mount (the rig's own object); both aim about the vertical only.
platform::Routine EnemyShootRigHandler::body_turning_cycle(bool rifle)
{
    float timer = 0;
    Timings drawn = draw_timings();
    float pause = drawn.pause;
    platform::Ref<platform::Object> body;
    if (!rifle)
        body = &object();
    else if (CharAnimator)
        body = &CharAnimator->object();
    co_await platform::end_of_frame();

    for (;;)
    {
        // While there is no target the pause, the timer and canShoot all keep their values, and
        // the loop only waits.
        if (target)
        {
            // Ends the routine for good. A machine gunner needs his animator too, although it is
            // the rig's own object that turns.
            if (!body || (!rifle && !CharAnimator))
            {
                canShoot = false;
                co_return;
            }
            if (!rifle)
                set_anim(kMachineGunManned);
            // The pause has to fall below zero first: 1.1 with frames of 0.5 goes to 0.6, 0.1 and
            // -0.4, and the aim begins on the fourth pass.
            if (pause < 0)
            {
                timer += world().time().delta_time();
                // An aim drawn no longer than steady_seconds never lets the gun fire, since the
                // test below drops canShoot again in the same pass.
                canShoot = timer > tuning.steady_seconds;
                if (canShoot && rifle)
                    set_anim(kRifleSteady);
                if (timer > drawn.aim)
                {
                    timer = 0;
                    if (rifle)
                        set_anim(kRifleLowered);
                    canShoot = false;
                    drawn = draw_timings();
                    pause = drawn.pause;
                }
            }
            else
                pause -= world().time().delta_time();
            platform::Transform& b = body->transform();
            const platform::vec3 t = target->transform().position();
            // Looking at the target's x and z at the body's own height keeps the body upright. It
            // turns during the pause as well, so it already faces the target when the aim begins.
            b.look_at({t.x, b.position().y, t.z});
            // Tested after the aim step, so a canShoot raised in this very pass is dropped before
            // the routine ends, and nothing raises it again.
            if (unit_destroyed())
            {
                canShoot = false;
                co_return;
            }
        }
        co_await platform::end_of_frame();
    }
}
} // namespace game

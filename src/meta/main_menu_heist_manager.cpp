/*
 * Plays the menu's heist as one routine: two waits split it into a siren stage and a getaway
 * stage, after which GameManager is asked for the run scene. Hiest() starts the routine and
 * returns its handle. Unset animations and objects are skipped, so a partly wired scene still runs
 * through to the end.
 */
#include "meta/main_menu_heist_manager.h"

#include "flow/game_manager.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace game
{
namespace
{
constexpr float kSirensSeconds = 3;  // scaled: sirens, character and camera
constexpr float kGetawaySeconds = 3; // scaled: the car leaves
constexpr int kRunScene = 2;
constexpr int kRunningPose = 1; // "Anim" of the character once the heist starts

// Takes an unset reference as nothing to play, so callers can pass their fields unchecked.
void play(const platform::Ref<platform::Animation>& a)
{
    if (a)
        a->play();
}
} // namespace

GW_COMPONENT(MainMenuHeistManager)
{
    GW_FIELD(playerParentAnim);
    GW_FIELD(CarNPlayerAnim);
    GW_FIELD(cameraAnim);
    GW_FIELD(playerAnimator);
    GW_FIELD(tireParticles);
    GW_FIELD(moneyFlyingInBack);
    GW_FIELD(wheelAnims);
    GW_FIELD(sirenLightsAnims);
    GW_OP(Hiest);
    GW_OP(StartTheHiest);
}

// The last instance to wake takes over the static reference.
void MainMenuHeistManager::awake()
{
    instance = this;
}

platform::RoutineHandle MainMenuHeistManager::Hiest()
{
    return start_routine(hiest());
}

platform::Routine MainMenuHeistManager::hiest()
{
    for (const platform::Ref<platform::Animation>& siren : sirenLightsAnims)
        play(siren);
    play(playerParentAnim);
    play(cameraAnim);
    if (playerAnimator)
        playerAnimator->set_integer("Anim", kRunningPose);
    co_await platform::wait_seconds(kSirensSeconds);

    if (moneyFlyingInBack)
        moneyFlyingInBack->set_active(true);
    play(CarNPlayerAnim);
    if (tireParticles)
        tireParticles->set_active(true);
    for (const platform::Ref<platform::Animation>& wheel : wheelAnims)
        play(wheel);
    co_await platform::wait_seconds(kGetawaySeconds);

    // Looked up only after both waits, so GameManager has to exist at this point, not when the
    // heist starts.
    if (GameManager::instance)
        GameManager::instance->RestartAfterTransition(kRunScene);
    else
        platform::report_fault(*this, "Hiest", "no GameManager to load the run scene");
}
} // namespace game

#include "flow/pause_menu.h"

#include "flow/game_manager.h"
#include "flow/settings_panel.h"
#include "flow/slow_motion_manager.h"
#include "platform/app/runner.h"
#include "platform/core/world.h"
#include "progression/upgrade_cards_handler.h"

namespace game
{
GW_COMPONENT(PauseMenu)
{
    GW_FIELD(panel).required();
    GW_FIELD(settings);
    GW_OP(open);
    GW_OP(resume);
    GW_OP(restart);
    GW_OP(show_settings);
    GW_OP(main_menu);
    GW_OP(quit);
}

namespace
{
constexpr int kMainMenuScene = 1;
} // namespace

bool PauseMenu::is_open() const
{
    return panel && panel->active_in_hierarchy();
}

bool PauseMenu::cards_up() const
{
    const UpgradeCardsHandler* cards = UpgradeCardsHandler::instance.get();
    return cards && cards->UpgradeCardHolderPanel &&
           cards->UpgradeCardHolderPanel->active_in_hierarchy();
}

// Once the run has ended its own screen is up: nothing is left to pause.
bool PauseMenu::run_going() const
{
    return !GameManager::instance ||
           GameManager::instance->gameState == GameManager::GameState::Running;
}

void PauseMenu::update()
{
    const platform::Input& in = world().input();
    const bool key = in.key_down("Escape") || in.key_down("P") || in.key_down("Pad Start");
    const bool back = in.key_down("Pad B"); // the controller's way back; it never opens the menu
    if (in.focus_lost())
        open();
    else if (back && settings && settings->is_open())
        settings->close();
    else if (back && is_open())
        resume();
    else if (key && settings && settings->is_open())
        settings->close(); // back to the menu
    else if (key && is_open())
        resume();
    else if (key)
        open();
}

void PauseMenu::late_update()
{
    // After the frame's clicks: a card chosen this frame lets the menu in before another frame
    // of game time can pass.
    if (wanted_ && !cards_up())
    {
        wanted_ = false;
        if (run_going() && panel)
            panel->set_active(true);
    }
    // The menu holds the pause whatever else lifted it (a card chosen beneath it).
    SlowMotionManager* slow = SlowMotionManager::instance.get();
    if (is_open() && slow && !slow->PauseCoroutine)
        slow->PauseGame();
}

void PauseMenu::open()
{
    if (is_open() || !run_going())
        return;
    wanted_ = true;
    if (!SlowMotionManager::instance)
        platform::report_fault(*this, "panel", "no SlowMotionManager to pause the run");
}

void PauseMenu::resume()
{
    wanted_ = false;
    if (settings)
        settings->close();
    if (panel)
        panel->set_active(false);
    // Under the cards the run stays paused for them.
    if (SlowMotionManager::instance && !cards_up())
        SlowMotionManager::instance->ResumeGame();
}

void PauseMenu::show_settings()
{
    if (settings)
        settings->open();
    else
        platform::report_fault(*this, "settings", "no settings panel");
}

void PauseMenu::leave_for(int scene)
{
    resume();
    // The time scale outlives scenes: the next one starts at full speed.
    if (SlowMotionManager::instance)
        SlowMotionManager::instance->ResumeGame();
    world().load_scene(scene);
}

void PauseMenu::restart()
{
    leave_for(world().active_scene());
}

void PauseMenu::main_menu()
{
    leave_for(kMainMenuScene);
}

void PauseMenu::quit()
{
    platform::request_quit();
}
} // namespace game

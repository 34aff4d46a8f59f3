/*
 * Hands the flow's types to the platform's registry in one call, after adding the flow's sections
 * to the run report and declaring the game settings. Records nested in a component, such as
 * DevPanel::Tuning, are registered ahead of the component that holds them.
 */
#include "flow/data_holder.h"
#include "flow/debug_run_ender.h"
#include "flow/dev_panel.h"
#include "flow/flow_report.h"
#include "flow/fps_display.h"
#include "flow/game_manager.h"
#include "flow/level_loader.h"
#include "flow/match_camera_width.h"
#include "flow/pause_menu.h"
#include "flow/quit_dialog.h"
#include "flow/settings_panel.h"
#include "flow/slow_motion_manager.h"
#include "flow/sound_manager.h"
#include "flow/test.h"
#include "flow/timer.h"
#include "flow/tutorial_manager.h"
#include "flow/ui_manager.h"
#include "game_types.h"
#include "platform/core/registry.h"

namespace game
{
void register_flow_types()
{
    install_flow_report();
    declare_game_settings();
    // A new flow type gets its own line here, with its nested records before it as in the pairs
    // below.
    GW_REGISTER(GameManager::UnlockData);
    GW_REGISTER(DataHolder);
    GW_REGISTER(SoundManager::Effects);
    GW_REGISTER(DebugRunEnder);
    GW_REGISTER(DevPanel::Tuning);
    GW_REGISTER(DevPanel);
    GW_REGISTER(FPSDisplay);
    GW_REGISTER(GameManager);
    GW_REGISTER(LevelLoader);
    GW_REGISTER(MatchCameraWidth);
    GW_REGISTER(PauseMenu);
    GW_REGISTER(QuitDialog);
    GW_REGISTER(SettingsPanel::Tuning);
    GW_REGISTER(SettingsPanel);
    GW_REGISTER(SlowMotionManager);
    GW_REGISTER(SoundManager);
    GW_REGISTER(Test);
    GW_REGISTER(Timer);
    GW_REGISTER(TutorialManager);
    GW_REGISTER(UIManager::LockedPress);
    GW_REGISTER(UIManager);
}
} // namespace game

// Desktop conventions through the real program: the run's pause menu, the main menu's quit
// question and the settings panel, driven by keys and scripted clicks.
#include "scenario/game_run.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
using scenario::inspected;
using scenario::scene_indices;
} // namespace

// One run goes through both ways out of a pause: Escape pauses the first run and Restart loads a
// new one, then P pauses that one and Main Menu leaves it. A pause that outlived its run would
// show up in the state, the panel or the game clock checked below.
TEST(Desktop, PauseThenRestartAndMainMenuLeaveNoRunBehind)
{
    // Each key goes down in one frame and up in the next, so it counts as a single press. The
    // inspections come some frames after the input they depend on, which leaves time for a scene
    // to load.
    scenario::GameRun r = scenario::run_game("pause", "--scene 2 --frames 400", R"({"steps": [
        {"frame": 30, "key": "Escape", "down": true},
        {"frame": 31, "key": "Escape", "up": true},
        {"frame": 40, "inspect": "Object.active", "object": "PausePanel"},
        {"frame": 60, "click": "RestartButton"},
        {"frame": 120, "inspect": "GameManager.gameState"},
        {"frame": 120, "inspect": "Object.active", "object": "/PauseMenu/PausePanel"},
        {"frame": 150, "key": "P", "down": true},
        {"frame": 151, "key": "P", "up": true},
        {"frame": 160, "click": "MainMenuButton"},
        {"frame": 200, "inspect": "UIManager.sceneName"}
    ]})");
    // run_game gives -1 when the program did not exit normally, and the report stays null if none
    // was written, so the test stops here before indexing it.
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& report = r.report;
    // Comparing with an empty array is stricter than empty(), which would accept null as well.
    EXPECT_EQ(report["errors"], json::array()) << report["errors"].dump(1);
    // The run scene from --scene 2, the same scene loaded again by Restart, then the menu.
    EXPECT_EQ(scene_indices(report), (std::vector<int>{2, 2, 1}));
    // inspected() matches on the member's name alone and ignores the object, so the values come in
    // script order: open at frame 40, closed at frame 120 in the restarted run.
    EXPECT_EQ(inspected(report, "Object.active"), (std::vector<json>{true, false}));
    EXPECT_EQ(inspected(report, "GameManager.gameState"), std::vector<json>{"Running"});
    EXPECT_EQ(inspected(report, "UIManager.sceneName"), std::vector<json>{"MainMenu"});
    // About 30 + 10 paused frames; everything else ran at full speed, the menu after it too.
    const double seconds = report["gameSeconds"].get<double>();
    // The pauses last from frame 30 to 60 and from 150 to 160, so 360 of the 400 frames advance
    // the clock: 6.0 s at 60 frames a second, give or take three frames.
    EXPECT_NEAR(seconds, (400 - 40) / 60.0, 3 / 60.0);
}

// Escape is pressed twice so that both answers are tried in one run: Cancel must close the
// question and leave the menu running, and Confirm must end the program.
TEST(Desktop, EscapeOnTheMainMenuAsksBeforeQuitting)
{
    scenario::GameRun r = scenario::run_game("quit", "--scene 1 --frames 600", R"({"steps": [
        {"frame": 10, "key": "Escape", "down": true},
        {"frame": 11, "key": "Escape", "up": true},
        {"frame": 15, "inspect": "Object.active", "object": "QuitPanel"},
        {"frame": 20, "click": "QuitCancelButton"},
        {"frame": 25, "inspect": "Object.active", "object": "/MenuOverlay/QuitPanel"},
        {"frame": 30, "key": "Escape", "down": true},
        {"frame": 31, "key": "Escape", "up": true},
        {"frame": 40, "click": "QuitConfirmButton"}
    ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.report["errors"], json::array()) << r.report["errors"].dump(1);
    EXPECT_EQ(inspected(r.report, "Object.active"), (std::vector<json>{true, false}));
    // Frames count from 0, so a quit in frame 40 makes 41. The 600 asked for is only a ceiling,
    // and reaching it would mean that Quit did nothing.
    EXPECT_EQ(r.report["frames"], 41) << "Quit ends the run after its frame";
}

// The run starts with an empty data folder, so each control is clicked once from its default and
// the report shows the stored result.
TEST(Desktop, SettingsPanelStoresWhatThePlayerChose)
{
    scenario::GameRun r = scenario::run_game("settings", "--scene 1 --frames 40", R"({"steps": [
        {"frame": 10, "click": "SettingsButton"},
        {"frame": 12, "click": "SettingsFrameCap"},
        {"frame": 14, "click": "VolumeDown"},
        {"frame": 16, "click": "SettingsSound"},
        {"frame": 17, "click": "SettingsFps"},
        {"frame": 18, "inspect": "Text.text", "object": "/MenuOverlay/Settings/SettingsPanel/Card/SettingsSound/Text"},
        {"frame": 20, "click": "SettingsClose"},
        {"frame": 22, "inspect": "Object.active", "object": "/MenuOverlay/Settings/SettingsPanel"},
        {"frame": 22, "inspect": "Object.active", "object": "/Canvas/Menu/SoundButton/Off"}
    ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.report["errors"], json::array()) << r.report["errors"].dump(1);
    const json& s = r.report["settings"];
    EXPECT_EQ(s["frame_cap"], 30);
    EXPECT_EQ(s["master_volume"], 90);
    EXPECT_EQ(s["show_fps"], 1);
    EXPECT_EQ(s["volume"], 0) << "the game's own sound switch";
    // Read at frame 18, two frames after the switch was clicked and before the panel closes.
    EXPECT_EQ(inspected(r.report, "Text.text"), std::vector<json>{"SOUND OFF"});
    // The panel closed, and the menu's own sound button followed the switch.
    EXPECT_EQ(inspected(r.report, "Object.active"), (std::vector<json>{false, true}));
}

TEST(Desktop, TheControllersTriggerIsTheFingerInARun)
{
    scenario::GameRun r = scenario::run_game("pad", "--scene 2 --frames 140", R"({"steps": [
        {"frame": 50, "watch": "PlayerWeaponController.isTouchingScreen"},
        {"frame": 60, "key": "Pad RT", "down": true},
        {"frame": 120, "key": "Pad RT", "up": true}
    ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.report["errors"], json::array()) << r.report["errors"].dump(1);
    std::vector<std::pair<int, bool>> changes;
    // The watch is the script's only recording step, so no filter is needed. It records its
    // starting value at frame 50 and after that only changes.
    for (const json& i : r.report["inspect"])
        changes.emplace_back(i["frame"].get<int>(), i["value"].get<bool>());
    // Held from the frame after the pull (the pointer is sampled then) to the frame after release.
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{50, false}, {61, true}, {121, false}}));
}

TEST(Desktop, ALockedChoiceShakesAndSaysHowManyKillsUnlockIt)
{
    // A first launch: weapon 1 comes with the end of the first run, FL power 1 with the next
    // entry's kills, weapon 2 with those of the two entries after the first.
    scenario::GameRun r = scenario::run_game("locked", "--scene 1 --frames 400", R"({"steps": [
        {"frame": 20, "click": "GunButton0"},
        {"frame": 26, "inspect": "RectTransform.anchoredPosition", "object": "GunButton0"},
        {"frame": 26, "inspect": "Object.active", "object": "LockedHint"},
        {"frame": 40, "click": "GunButton1"},
        {"frame": 46, "inspect": "RectTransform.anchoredPosition", "object": "GunButton1"},
        {"frame": 46, "inspect": "Text.text", "object": "LockedHint"},
        {"frame": 120, "inspect": "RectTransform.anchoredPosition", "object": "GunButton1"},
        {"frame": 130, "click": "FlButton1"},
        {"frame": 136, "inspect": "Text.text", "object": "LockedHint"},
        {"frame": 140, "click": "GunButton2"},
        {"frame": 146, "inspect": "Text.text", "object": "LockedHint"},
        {"frame": 146, "inspect": "UIManager.selectedWeapon"},
        {"frame": 399, "inspect": "Object.active", "object": "LockedHint"}
    ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.report["errors"], json::array()) << r.report["errors"].dump(1);
    // In script order: GunButton0 at frame 26, then GunButton1 at frames 46 and 120.
    const std::vector<json> places = inspected(r.report, "RectTransform.anchoredPosition");
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0], json::parse("[40, 120]")) << "an unlocked button does not shake";
    // Only x is compared, six frames after the click, while the shake is still moving the button
    // off its resting 160.
    EXPECT_NE(places[1][0], json(160)) << "the locked one does";
    EXPECT_EQ(places[2], json::parse("[160, 120]")) << "and settles back";
    // The kills add up over the entries: FL power 1 needs 15, and weapon 2 needs those 15 plus its
    // own 25, hence 40.
    EXPECT_EQ(
        inspected(r.report, "Text.text"),
        (std::vector<json>{"FINISH A RUN TO UNLOCK", "15 KILLS TO UNLOCK", "40 KILLS TO UNLOCK"}));
    // No hint after the unlocked button at frame 26, and none left at frame 399, long after the
    // last locked click at 140.
    EXPECT_EQ(inspected(r.report, "Object.active"), (std::vector<json>{false, false}));
    // Clicking locked weapons 1 and 2 left the choice on weapon 0.
    EXPECT_EQ(inspected(r.report, "UIManager.selectedWeapon"), std::vector<json>{0});
}

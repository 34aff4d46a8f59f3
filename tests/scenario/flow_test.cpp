// The game's own flow through the real program and scenes: launch, menu, heist, run, game over,
// end-of-run screen and back, driven by scripted clicks, the debug key and a call.
#include "scenario/game_run.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
using scenario::scene_indices;

std::vector<std::string> states(const json& report)
{
    std::vector<std::string> out;
    for (const json& s : report["gameStates"])
        out.push_back(s["state"].get<std::string>());
    return out;
}

const json* inspected(const json& report, const std::string& what)
{
    for (const json& r : report["inspect"])
        if (r["what"] == what)
            return &r["value"];
    return nullptr;
}
} // namespace

TEST(Flow, LaunchMenuHeistRunGameOverAndBackTwice)
{
    scenario::GameRun r = scenario::run_game("flow", "--seconds 40", R"({"steps": [
        {"frame": 5, "click": "GunButton2"},
        {"frame": 6, "click": "FlButton0"},
        {"frame": 7, "click": "GunButton0"},
        {"frame": 8, "inspect": "UIManager.selectedWeapon"},
        {"frame": 10, "click": "PlayButton"},
        {"time": 9.0, "inspect": "GameManager.currentScene"},
        {"time": 9.0, "key": "F8", "down": true},
        {"time": 9.05, "key": "F8", "up": true},
        {"time": 12.5, "inspect": "GameManager.rewardUnlockNumber"},
        {"time": 13.0, "click": "MenuButton"},
        {"time": 14.0, "inspect": "UIManager.selectedWeapon"},
        {"time": 14.1, "click": "GunButton1"},
        {"time": 14.5, "click": "PlayButton"},
        {"time": 23.0, "call": "GameManager.GameOver"},
        {"time": 23.1, "call": "GameManager.GameOver"},
        {"time": 27.0, "quit": true}
    ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& report = r.report;
    ASSERT_TRUE(report.is_object()) << r.output;
    EXPECT_EQ(report["errors"], json::array()) << report["errors"].dump(1);

    // Loader, menu, run (after the six-second heist), menu, run.
    EXPECT_EQ(scene_indices(report), (std::vector<int>{0, 1, 2, 1, 2}));
    const json& scenes = report["scenes"];
    EXPECT_NEAR(scenes[2]["time"].get<double>() - scenes[1]["time"].get<double>(), 6.5 + 10 / 60.0,
                0.05);
    EXPECT_EQ(states(report), (std::vector<std::string>{"Running", "Running", "GameOver", "Running",
                                                        "Running", "GameOver"}));

    // The locked weapon could not be chosen; after the first run's unlock weapon 1 is the choice.
    ASSERT_TRUE(inspected(report, "UIManager.selectedWeapon"));
    EXPECT_EQ(*inspected(report, "UIManager.selectedWeapon"), 0);
    EXPECT_EQ(*inspected(report, "GameManager.currentScene"), 2);
    // The first unlock is granted at the end of the first run, even with no kill.
    EXPECT_EQ(*inspected(report, "GameManager.rewardUnlockNumber"), 1);
    int later_choice = -1;
    for (const json& rec : report["inspect"])
        if (rec["what"] == "UIManager.selectedWeapon" && rec["frame"].get<int>() > 100)
            later_choice = rec["value"].get<int>();
    EXPECT_EQ(later_choice, 1);

    const json& settings = report["settings"];
    EXPECT_EQ(settings["WeaponIndex"], 1);
    EXPECT_EQ(settings["FLPower"], 0);
    EXPECT_EQ(settings["loopCount"], 3);
    EXPECT_EQ(settings["sceneNumber"], 1);
    EXPECT_EQ(settings["sliderPercentCounter"], 0);
    EXPECT_EQ(settings["volume"], 1);
    EXPECT_EQ(settings["vibration"], 1);
    EXPECT_EQ(settings["coinCount"], 0);
    EXPECT_GT(settings["BestTime"].get<double>(), 2.0);

    // One unlock (the first of the sequence: weapon 1), chosen since, so no longer new.
    const json& save = report["save"];
    ASSERT_TRUE(save.is_object());
    EXPECT_EQ(save["weaponUnlockData"], json({1, 1, 0, 0}));
    EXPECT_EQ(save["weaponUnlockIndicationData"], json({0, 0, 0, 0}));
    EXPECT_EQ(save["flPowerUnlockData"], json({1, 0, 0}));
    EXPECT_EQ(save["weaponUnlockNumber"], 2);
    EXPECT_EQ(save["flPowerUnlockNumber"], 1);
    EXPECT_EQ(save["rewardUnlockNumber"], 1);

    std::vector<std::pair<int, int>> levels;
    int customs = 0;
    for (const json& e : report["analytics"])
        if (e.contains("custom"))
            ++customs;
        else
            levels.emplace_back(e["kind"].get<int>(), e["level"].get<int>());
    EXPECT_EQ(levels, (std::vector<std::pair<int, int>>{{0, 1}, {2, 1}, {0, 2}, {2, 2}}));
    EXPECT_EQ(customs, 2);
    ASSERT_EQ(report["haptics"]["pulses"].size(), 2u);
    EXPECT_TRUE(report["haptics"]["pulses"][0]["delivered"].get<bool>());

    EXPECT_EQ(report["run"]["kills"], 0);
    EXPECT_NEAR(report["run"]["timerSeconds"].get<double>(), 23.0 - scenes[4]["time"].get<double>(),
                0.05);
    int game_over_lines = 0;
    for (const json& line : report["log"])
        game_over_lines += line["text"] == "Gameover...." ? 1 : 0;
    EXPECT_EQ(game_over_lines, 2);
}

TEST(Flow, ASavedUnlockOpensTheMenuOnTheNewWeapon)
{
    // A returning player: weapon 1 was unlocked and stored as the choice in an earlier launch.
    scenario::GameRun first = scenario::run_game("flow_unlock", "--seconds 12", R"({"steps": [
        {"frame": 10, "click": "PlayButton"},
        {"time": 8.0, "call": "GameManager.GameOver"},
        {"time": 11.5, "quit": true}]})");
    ASSERT_EQ(first.exit_code, 0) << first.output;
    ASSERT_EQ(first.report["save"]["weaponUnlockIndicationData"], json({0, 1, 0, 0}));
    std::string cmd = std::string(GW_BINARY_DIR) + "/getaway --headless --frames 30 --data-dir " +
                      first.dir + "/data --report " + first.dir + "/again.json > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(first.dir + "/again.json");
    json again = json::parse(in, nullptr, false);
    EXPECT_EQ(again["settings"]["WeaponIndex"], 1);
    EXPECT_EQ(again["save"]["weaponUnlockIndicationData"], json({0, 0, 0, 0}));
    EXPECT_EQ(again["save"]["weaponUnlockData"], json({1, 1, 0, 0}));
}

TEST(Flow, EveryRecordOfTheReportCarriesTheStepsFrame)
{
    scenario::GameRun r = scenario::run_game("frame_stamps", "--seconds 20", R"({"steps": [
        {"frame": 10, "click": "PlayButton"},
        {"frame": 600, "call": "GameManager.GameOver"},
        {"frame": 600, "inspect": "GameManager.gameState"},
        {"frame": 800, "quit": true}
    ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& report = r.report;
    ASSERT_TRUE(report.is_object()) << r.output;
    // The loader opens the main menu at the end of the first frame: both say frame 0.
    ASSERT_GE(report["scenes"].size(), 2u);
    EXPECT_EQ(report["scenes"][0]["frame"], 0);
    EXPECT_EQ(report["scenes"][1]["frame"], 0);
    // Headless: the first finished menu frame is timed, and there is no buffer swap to time.
    EXPECT_GT(report["firstFrameSeconds"].get<double>(), 0.0);
    EXPECT_FALSE(report.contains("presentMs"));

    auto frame_of_log = [&](const std::string& text) {
        for (const json& l : report["log"])
            if (l["text"].get<std::string>().find(text) != std::string::npos)
                return l["frame"].get<int>();
        return -1;
    };
    EXPECT_EQ(frame_of_log("Gameover...."), 600);
    EXPECT_EQ(frame_of_log("analytics: level complete"), 600);
    ASSERT_FALSE(report["gameStates"].empty());
    EXPECT_EQ(report["gameStates"].back(), json({{"frame", 600}, {"state", "GameOver"}}));
    ASSERT_FALSE(report["analytics"].empty());
    EXPECT_EQ(report["analytics"].back()["frame"], 600);
    ASSERT_EQ(report["inspect"].size(), 1u);
    EXPECT_EQ(report["inspect"][0]["frame"], 600);
    // The run scene's first event comes from a Start in the frame after its load.
    int run_loaded = report["scenes"].back()["frame"].get<int>();
    EXPECT_EQ(report["analytics"][0]["frame"], run_loaded + 1);
    EXPECT_EQ(frame_of_log("analytics: level start"), run_loaded + 1);
    // The end screen's unlock bar pulses once; the first pulse says in the log that no
    // controller is there to feel it, in the same frame.
    const json& pulses = report["haptics"]["pulses"];
    ASSERT_EQ(pulses.size(), 1u) << report["haptics"].dump();
    EXPECT_GT(pulses[0]["frame"].get<int>(), 600);
    if (int logged = frame_of_log("haptics: no game controller"); logged >= 0)
    {
        EXPECT_EQ(pulses[0]["frame"], logged);
    }
}

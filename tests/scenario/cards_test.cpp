// Upgrade cards through the real program: kills fill the bar, the panel pauses the run, a card
// pressed by name raises its power and play resumes.
#include "scenario/game_run.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
std::vector<json> entries(const json& report, const std::string& what,
                          const std::string& object = "")
{
    std::vector<json> out;
    for (const json& e : report["inspect"])
        if (e["what"] == what &&
            (object.empty() || e["object"].get<std::string>().ends_with("/" + object)))
            out.push_back(e);
    return out;
}

int level_sum(const json& power_levels)
{
    static const std::vector<std::string> names = {"Lvl0", "Lvl1", "Lvl2", "Lvl3", "Lvl4", "Lvl5"};
    int sum = 0;
    for (const json& p : power_levels)
        sum += static_cast<int>(
            std::find(names.begin(), names.end(), p["lvlUpgrade"].get<std::string>()) -
            names.begin());
    return sum;
}
} // namespace

TEST(Cards, AFullBarPausesTheRunUntilACardIsPressed)
{
    // The panel opens near frame 400 with this seed; the card is pressed well after, by frame
    // (game time stands still while the panel is open).
    scenario::GameRun r = scenario::run_game("cards", "--scene 2 --frames 720 --seed 3", R"js({
        "settings": {"FLPower": 1},
        "steps": [
            {"frame": 1, "watch": "XpManager.upgradePanelOpen"},
            {"frame": 1, "watch": "XpManager.currentLevel"},
            {"frame": 1, "watch": "Timer.elapsedTime"},
            {"frame": 1, "watch": "PlayerWeaponController.FLbombPowerTimer"},
            {"time": 2.5, "call": "DestructionModuleHandler.RemoveAllParts", "object": "EnemyCar(Clone)"},
            {"time": 3.0, "call": "DestructionModuleHandler.RemoveAllParts", "object": "EnemyCar(Clone)"},
            {"time": 3.2, "call": "DestructionModuleHandler.RemoveAllParts", "object": "EnemyBike(Clone)"},
            {"frame": 560, "inspect": "WeaponUpgradesData.powerLevels"},
            {"frame": 560, "click": "UpgradeCard0"},
            {"frame": 562, "inspect": "WeaponUpgradesData.powerLevels"}
        ]})js");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& rep = r.report;
    ASSERT_TRUE(rep.is_object()) << r.output;
    EXPECT_TRUE(rep["errors"].empty()) << rep["errors"].dump(1);

    std::vector<json> open = entries(rep, "XpManager.upgradePanelOpen");
    ASSERT_EQ(open.size(), 3u) << json(open).dump(1);
    const int opened = open[1]["frame"], closed = open[2]["frame"];
    EXPECT_EQ(open[1]["value"], true);
    EXPECT_LT(opened, 560);
    EXPECT_EQ(closed, 560) << "the tap ends the pause in its own frame";

    // The clock stands still from the frame in which the panel opened until the tap.
    std::vector<json> clock = entries(rep, "Timer.elapsedTime");
    int ticks_paused = 0, ticks_after = 0;
    for (const json& e : clock)
    {
        const int f = e["frame"];
        ticks_paused += f > opened && f < closed ? 1 : 0;
        ticks_after += f > closed ? 1 : 0;
    }
    EXPECT_EQ(ticks_paused, 0);
    EXPECT_GT(ticks_after, 100) << "the timer runs again";

    std::vector<json> levels = entries(rep, "WeaponUpgradesData.powerLevels");
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(level_sum(levels[1]["value"]), level_sum(levels[0]["value"]) + 1);
    std::vector<json> bar = entries(rep, "XpManager.currentLevel");
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.back()["value"], 1);
    EXPECT_EQ(bar.back()["frame"], 560);
    EXPECT_EQ(rep["run"]["xpLevel"], 2) << "the report names the level the bar shows";

    // The FL bomb's cool-down only ever counts down: the tap's lift fired no bomb.
    float previous = 1e9f;
    for (const json& e : entries(rep, "PlayerWeaponController.FLbombPowerTimer"))
    {
        EXPECT_LE(e["value"].get<float>(), previous) << "frame " << e["frame"];
        previous = e["value"];
    }
}

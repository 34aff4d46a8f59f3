// The player car's manoeuvres in a real run, asked for by name as the FL power asks for them, and
// the player's car health in the run report.
#include "scenario/game_run.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
std::vector<std::pair<int, std::string>> watched(const json& report, const std::string& what)
{
    std::vector<std::pair<int, std::string>> out;
    for (const json& e : report["inspect"])
        if (e["what"] == what)
            out.emplace_back(e["frame"].get<int>(), e["value"].dump());
    return out;
}
} // namespace

TEST(Ram, BashAndDodgeRunOneAtATimeAndTheRunReportsThePlayersHealth)
{
    scenario::GameRun r = scenario::run_game("ram", "--scene 2 --seconds 8 --seed 3", R"({
        "steps": [
            {"frame": 2, "watch": "PlayerCarController.carAttackType"},
            {"time": 3, "call": "PlayerCarController.BashAttack"},
            {"time": 3.1, "call": "PlayerCarController.DodgeAttack"},
            {"time": 5, "call": "PlayerCarController.DodgeAttack"},
            {"time": 7, "quit": true}
        ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& rep = r.report;
    ASSERT_TRUE(rep.is_object()) << r.output;
    EXPECT_TRUE(rep["errors"].empty()) << rep["errors"].dump(1);

    // The dodge asked for during the bash is dropped; the later one runs and logs its end.
    auto states = watched(rep, "PlayerCarController.carAttackType");
    ASSERT_EQ(states.size(), 5u) << rep["inspect"].dump(1);
    EXPECT_EQ(states[1].second, "\"Bash\"");
    EXPECT_EQ(states[2].second, "\"None\"");
    EXPECT_EQ(states[3].second, "\"Dodge\"");
    EXPECT_EQ(states[4].second, "\"None\"");
    int dodge_over = -1, lines = 0;
    for (const json& l : rep["log"])
        if (l["text"] == "Player Dodge Over......")
        {
            dodge_over = l["frame"];
            ++lines;
        }
    EXPECT_EQ(lines, 1);
    EXPECT_NEAR(dodge_over, states[4].first, 1);

    // Nothing touched the player's car: it ends the run at full health.
    EXPECT_EQ(rep["run"]["playerHealth"], 500.0);
    ASSERT_EQ(rep["gameStates"].size(), 1u);
}

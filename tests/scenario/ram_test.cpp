// The player car's manoeuvres in a real run, asked for by name as the FL power asks for them, and
// the player's car health in the run report.
#include "scenario/game_run.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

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
            {"frame": 2, "watch": "HealthHandler.currentHealth", "object": "Body"},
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

    // No ram touched the player's car: what it lost, the gunmen's shots took.
    auto health = watched(rep, "HealthHandler.currentHealth");
    ASSERT_FALSE(health.empty());
    EXPECT_EQ(health[0].second, "500.0");
    for (size_t i = 1; i < health.size(); ++i)
        EXPECT_NE(std::stof(health[i - 1].second) - std::stof(health[i].second), 15) << i;
    EXPECT_EQ(rep["run"]["playerHealth"], std::stof(health.back().second));
    ASSERT_EQ(rep["gameStates"].size(), 1u);
}

// Between two enemy cars placed beside the player's car: three bashes ram the right one, then the
// left one's side attack, each met by a dodge of the player's frame towards it, rams the player's
// car until it is destroyed and the run ends.
TEST(Ram, RamsHurtBothWaysAndTheRammedPlayersCarEndsTheRunOnce)
{
    json steps = json::array({
        {{"frame", 2}, {"watch", "HealthHandler.currentHealth"}, {"object", "Body"}},
        {{"frame", 2}, {"watch", "HealthHandler.currentHealth"}, {"object", "UpperBody"}},
    });
    double t = 3;
    for (int i = 0; i < 3; ++i, t += 2.5)
        steps.push_back({{"time", t}, {"call", "PlayerCarController.BashAttack"}});
    // 500 health at 15 a ram: the 34th ram destroys the car.
    for (int i = 0; i < 34; ++i, t += 2.5)
    {
        steps.push_back({{"time", t}, {"call", "PlayerCarController.DodgeAttack"}});
        steps.push_back(
            {{"time", t + 0.05}, {"call", "CarAnimationMovement.SCAttack"}, {"object", "LeftCar"}});
    }
    steps.push_back({{"time", t}, {"quit", true}});
    scenario::GameRun r = scenario::run_game("ram_both_ways", "--scene 2 --seconds 110 --seed 3",
                                             json{{"steps", steps}}.dump(), GW_FIXTURES "/ram");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& rep = r.report;
    ASSERT_TRUE(rep.is_object()) << r.output;
    // The enemies' own swerves ram the player's car too, so it may be gone before the last
    // scripted dodges: those (and only those) find no car to call.
    for (const json& e : rep["errors"])
    {
        const std::string text = e;
        if (text.find("input script") == std::string::npos)
            continue;
        EXPECT_NE(text.find("no active object with PlayerCarController"), std::string::npos)
            << text;
    }

    std::vector<float> enemy, own;
    for (const json& e : rep["inspect"])
    {
        const std::string path = e["object"];
        if (path == "/RightCar/AnimParent/Model/UpperBody")
            enemy.push_back(e["value"]);
        else if (path == "/Fight/PlayerCar/Frame/Body")
            own.push_back(e["value"]);
    }
    EXPECT_EQ(enemy, (std::vector<float>{200, 170, 140, 110})) << "30 a bash at level 0";
    // The 34th ram removes the car within its frame, before the watch reads it again. Scripted
    // dodges into the left car's attack and that car's own swerves both count.
    ASSERT_EQ(own.size(), 34u) << rep["inspect"].dump(1);
    for (size_t i = 1; i < own.size(); ++i)
        EXPECT_FLOAT_EQ(own[i - 1] - own[i], 15) << "ram " << i;
    EXPECT_FLOAT_EQ(own.back(), 5);

    ASSERT_EQ(rep["gameStates"].size(), 2u) << rep["gameStates"].dump();
    EXPECT_EQ(rep["gameStates"][1]["state"], "GameOver");
    int game_overs = 0;
    for (const json& l : rep["log"])
        game_overs += l["text"] == "Gameover....";
    EXPECT_EQ(game_overs, 1);
    EXPECT_EQ(rep["run"]["playerHealth"], 0.0) << "the destroyed car is gone";
}

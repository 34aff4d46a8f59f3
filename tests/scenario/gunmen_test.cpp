// A run left alone: the opening wave's gunmen and the gunmen on foot shoot the player's car down,
// none of their shots hurts an enemy, and the same seed plays the same run again.
#include "scenario/game_run.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using nlohmann::json;

namespace
{
const char* kWatches = R"({"steps": [
    {"frame": 2, "watch": "HealthHandler.currentHealth", "object": "Body"},
    {"frame": 2, "watch": "HealthHandler.currentHealth", "object": "UpperBody"},
    {"frame": 2, "watch": "HealthHandler.currentHealth", "object": "Gunman"}
]})";

std::vector<float> watched(const json& report, const std::string& object)
{
    std::vector<float> out;
    for (const json& e : report["inspect"])
        if (e["object"] == object)
            out.push_back(e["value"].get<float>());
    return out;
}
} // namespace

TEST(Gunmen, ARunLeftAloneIsLostToEnemyFire)
{
    scenario::GameRun r =
        scenario::run_game("gunmen", "--scene 2 --seconds 270 --seed 7", kWatches);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& rep = r.report;
    ASSERT_TRUE(rep.is_object()) << r.output;
    EXPECT_TRUE(rep["errors"].empty()) << rep["errors"].dump(1);

    // The player's car loses health only in steps of the enemy guns' damage or of a ram.
    const std::set<float> gun_damage = {4, 5, 2}, ram = {15};
    const std::vector<float> own = watched(rep, "/Fight/PlayerCar/Frame/Body");
    ASSERT_GT(own.size(), 10u);
    EXPECT_EQ(own.front(), 500);
    int shots = 0;
    for (size_t i = 1; i < own.size(); ++i)
    {
        const float step = own[i - 1] - own[i];
        shots += gun_damage.count(step) ? 1 : 0;
        EXPECT_TRUE(gun_damage.count(step) || ram.count(step)) << "step " << i << ": " << step;
    }
    EXPECT_GT(shots, static_cast<int>(own.size()) / 2);

    int game_over_frame = -1;
    for (const json& l : rep["log"])
        if (l["text"] == "Gameover....")
            game_over_frame = l["frame"];
    ASSERT_GE(game_over_frame, 0) << rep["log"].dump(1);
    ASSERT_EQ(rep["gameStates"].size(), 2u) << rep["gameStates"].dump();
    EXPECT_EQ(rep["gameStates"][1]["state"], "GameOver");
    EXPECT_EQ(rep["gameStates"][1]["frame"], game_over_frame);
    EXPECT_EQ(rep["run"]["playerHealth"], 0.0);
    EXPECT_EQ(rep["run"]["kills"], 0);

    // The opening car's module health and a gunman on foot: their own side's shots never land.
    EXPECT_EQ(watched(rep, "/EnemyCar(Clone)/AnimParent/Model/UpperBody"), std::vector<float>{200});
    EXPECT_EQ(watched(rep, "/EnemyHumanoid(Clone)/Gunman"), std::vector<float>{40});

    scenario::GameRun again =
        scenario::run_game("gunmen_again", "--scene 2 --seconds 270 --seed 7", kWatches);
    ASSERT_EQ(again.exit_code, 0) << again.output;
    for (const char* key : {"frames", "log", "gameStates", "run", "inspect", "analytics"})
        EXPECT_EQ(again.report[key], rep[key]) << key;
}

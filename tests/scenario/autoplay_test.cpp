// The bot plays the real game headless: through the menu into a run, and fights.
#include "game_run.h"

#include <gtest/gtest.h>

TEST(Autoplay, PlaysFromTheMenuIntoARunAndWearsTheEnemyDown)
{
    // The enemy car's upper body carries the unit's health: every hit on any part lowers it.
    scenario::GameRun r =
        scenario::run_game("autoplay", "--autoplay --seconds 20 --seed 3", R"({"steps": [
        {"frame": 1190, "inspect": "HealthHandler.currentHealth", "object": "UpperBody"},
        {"frame": 1190, "inspect": "HealthHandler.startHealth", "object": "UpperBody"}]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    bool reached_run = false;
    for (const auto& s : r.report["scenes"])
        reached_run = reached_run || s["buildIndex"] == 2;
    EXPECT_TRUE(reached_run) << r.report["scenes"].dump();
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump(1);
    const auto& seen = r.report["inspect"];
    ASSERT_EQ(seen.size(), 2u) << r.report.dump(1);
    // The first car is worn down, or already destroyed and replaced by the next wave's.
    EXPECT_TRUE(seen[0]["value"].get<float>() < seen[1]["value"].get<float>() ||
                r.report["run"]["kills"].get<int>() > 0)
        << r.report["run"].dump();
}

TEST(Autoplay, KeepsStartingNewRunsAfterEachWreck)
{
    // AGAIN reloads the run scene under the same build index: the bot must still see a new scene.
    // Long enough for several wrecks: the bot's shots land, so each run lasts a while.
    scenario::GameRun r = scenario::run_game("autoplay_runs", "--autoplay --seconds 900 --seed 3");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump(1);
    int game_overs = 0;
    for (size_t at = r.output.find("Gameover...."); at != std::string::npos;
         at = r.output.find("Gameover....", at + 1))
        ++game_overs;
    EXPECT_GE(game_overs, 3) << r.output;
    int runs = 0;
    for (const auto& s : r.report["scenes"])
        runs += s["buildIndex"] == 2;
    EXPECT_GE(runs, 4) << r.report["scenes"].dump();
}

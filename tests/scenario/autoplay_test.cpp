// The bot plays the real game headless: through the menu into a run, and fights.
#include "game_run.h"
#include "platform/app/memory_log.h"

#include <algorithm>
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

namespace
{
// The screens the bot went through, from its log lines, in order.
std::vector<std::string> screens(const nlohmann::json& report)
{
    std::vector<std::string> out;
    for (const auto& l : report["log"])
    {
        const std::string text = l["text"];
        if (text.rfind("autoplay: ", 0) == 0)
            out.push_back(text.substr(10));
    }
    return out;
}

// The report without what the wall clock decides.
nlohmann::json game_part(nlohmann::json report)
{
    for (const char* key : {"realSeconds", "frameMs", "presentMs", "firstFrameSeconds"})
        report.erase(key);
    for (auto& s : report["scenes"])
        s.erase("realTime");
    // The memory line's heap and resident figures are the machine's.
    for (auto& line : report["log"])
        if (auto m = platform::parse_memory_line(line["text"].get<std::string>()))
        {
            m->heap_kb = m->resident_kb = 0;
            line["text"] = platform::memory_line(*m);
        }
    return report;
}
} // namespace

TEST(Autoplay, ClearsEveryScreenOverSeveralRunsFromLaunch)
{
    // The stored choice as a new player finds it: the pistol and the dodge. Every run ends in a
    // wreck the enemies made, after a real fight.
    scenario::GameRun r = scenario::run_game("autoplay_runs", "--autoplay --seconds 900 --seed 3");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump(1); // no "bot stuck"
    const nlohmann::json& runs = r.report["runs"];
    ASSERT_GE(runs.size(), 2u) << r.report["run"].dump();
    for (const auto& run : runs)
    {
        EXPECT_LE(run["playerHealth"].get<double>(), 0) << run.dump();
        EXPECT_GT(run["kills"].get<int>(), 0) << run.dump();
        EXPECT_EQ(run["result"], "GameOver");
        EXPECT_EQ(run["seed"], 3);
    }
    // Later runs may play a weapon or a power that the earlier ones unlocked.
    EXPECT_EQ(runs[0]["weapon"], "Pistol");
    EXPECT_EQ(runs[0]["flPower"], "Dodge");
    EXPECT_LT(runs[0]["endFrame"].get<long long>(), runs[1]["endFrame"].get<long long>());
    const std::vector<std::string> seen = screens(r.report);
    for (const char* s : {"menu", "heist", "run", "cards", "end screen", "ladder", "next match"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), s), seen.end()) << s;
}

TEST(Autoplay, OneSeedPlaysTheSameGameAnotherSeedAnother)
{
    auto play = [](const char* name, const char* seed) {
        scenario::GameRun r =
            scenario::run_game(name, std::string("--autoplay --seconds 60 --seed ") + seed);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return game_part(r.report);
    };
    const nlohmann::json a = play("autoplay_seed_a", "5");
    const nlohmann::json b = play("autoplay_seed_b", "5");
    const nlohmann::json c = play("autoplay_seed_c", "6");
    ASSERT_TRUE(a.is_object() && a["run"].is_object());
    EXPECT_EQ(a, b) << nlohmann::json::diff(a, b).dump(1);
    EXPECT_NE(a["log"], c["log"]);
}

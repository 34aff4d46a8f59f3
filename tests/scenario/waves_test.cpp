// The whole roster through the real program: a script tears every unit of the scripted waves apart
// by name, one after another, while the spawner's wave number and the camera's view are watched.
// The report shows the scripted waves in order, every kind among them, one kill and the coins of
// each unit, then a random wave; a second run with the same seed reports the same.
#include "scenario/game_run.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using nlohmann::json;

namespace
{
struct Wave
{
    std::vector<std::string> units; // template names, in slot order
    int view;
};

// The run scene's scripted waves, as assets/prefabs/enemy_waves.json gives them.
const std::vector<Wave> kScripted = {
    {{"EnemyCar"}, 0},
    {{"EnemyCar", "EnemyBike"}, 0},
    {{"EnemyJeep", "EnemyBike", "EnemyATV"}, 1},
    {{"EnemyVan", "EnemyCar"}, 0},
    {{"EnemyATV", "EnemyJeep", "EnemyBike", "EnemyCar"}, 1},
    {{"EnemyBikeMedium", "EnemyCarMedium"}, 0},
    {{"EnemyVanMedium", "EnemyJeepMedium", "EnemyATVMedium"}, 1},
    {{"EnemyBikeMedium", "EnemyATVMedium", "EnemyCarMedium", "EnemyJeep", "EnemyVan", "EnemyBike"},
     1},
    {{"EnemyVanMedium", "EnemyJeepMedium", "EnemyCarMedium"}, 0},
    {{"EnemyCarMedium", "EnemyVanMedium", "EnemyJeepMedium", "EnemyBikeMedium", "EnemyATVMedium"},
     1},
};

bool medium(const std::string& name)
{
    return name.size() > 6 && name.compare(name.size() - 6, 6, "Medium") == 0;
}

scenario::GameRun run_roster(const std::string& name)
{
    json steps = json::array({
        {{"frame", 1}, {"watch", "EnemyCrowdHandler.waveNumber"}},
        {{"frame", 1}, {"watch", "CameraMovement.cameraViewIndex"}},
        {{"frame", 1}, {"watch", "EnemyCrowdHandler.enemyModuleHandlers"}},
        {{"frame", 1}, {"watch", "GameManager.enemyKillCount"}},
    });
    // Torn apart a tenth of a second apart, so each call finds the next unit of that name.
    double t = 1.0;
    for (const Wave& w : kScripted)
    {
        for (size_t i = 0; i < w.units.size(); ++i)
            steps.push_back({{"time", t + 0.1 * static_cast<double>(i)},
                             {"call", "DestructionModuleHandler.RemoveAllParts"},
                             {"object", w.units[i] + "(Clone)"}});
        t += 1.5;
    }
    // Kills fill the experience bar, whose card panel pauses the run (and with it the timed steps
    // above): the first card is taken whenever the panel is up. While it is not, the click finds
    // no card to press and says so.
    for (int frame = 30; frame < 60 * 60; frame += 20)
        steps.push_back({{"frame", frame}, {"click", "UpgradeCard0"}});
    // Soon after the random wave is built: left longer, it falls to the car's own weapons too.
    steps.push_back({{"time", t + 1}, {"quit", true}});
    return scenario::run_game(name, "--scene 2 --seed 5 --seconds 60",
                              json{{"steps", steps}}.dump());
}

std::vector<json> watched(const json& report, const std::string& what)
{
    std::vector<json> out;
    for (const json& e : report["inspect"])
        if (e["what"] == what)
            out.push_back(e["value"]);
    return out;
}
} // namespace

TEST(Waves, EveryKindArrivesInTheScriptedOrderAndEachKillPaysItsCoins)
{
    scenario::GameRun r = run_roster("roster");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& rep = r.report;
    ASSERT_TRUE(rep.is_object()) << r.output;
    // Nothing of the roster is at fault (the card choices may reach powers not built yet).
    for (const json& e : rep["errors"])
        for (const char* part : {"Enemy", "Crowd", "Car", "Bike", "Tire", "Wheel", "UnitCoinDrop"})
        {
            if (e.get<std::string>().rfind("input script: click", 0) != 0)
            {
                EXPECT_EQ(e.get<std::string>().find(part), std::string::npos) << e;
            }
        }

    // Each new wave's unit list as the spawner held it when built: the largest list between two
    // wave numbers.
    std::vector<std::vector<std::string>> waves;
    std::vector<json> lists = watched(rep, "EnemyCrowdHandler.enemyModuleHandlers");
    size_t previous = 0;
    for (const json& list : lists)
    {
        if (waves.empty() || list.size() > previous)
        {
            std::vector<std::string> names;
            for (const json& path : list)
            {
                std::string p = path.get<std::string>().substr(1);
                names.push_back(p.substr(0, p.find("(Clone)")));
            }
            waves.push_back(names);
        }
        previous = list.size();
    }
    ASSERT_GE(waves.size(), kScripted.size() + 1) << json(lists).dump();
    std::set<std::string> kinds;
    int coins = 0, kills = 0;
    for (size_t w = 0; w < kScripted.size(); ++w)
    {
        EXPECT_EQ(waves[w], kScripted[w].units) << "wave " << w;
        for (const std::string& u : kScripted[w].units)
        {
            kinds.insert(u);
            coins += medium(u) ? 2 : 1;
            ++kills;
        }
    }
    EXPECT_EQ(kinds.size(), 10u) << "every template comes in the scripted waves";

    // The random wave after them: 2 or 3 units, or 3 to 6 from behind, of any kind.
    const std::vector<std::string>& random = waves[kScripted.size()];
    EXPECT_GE(random.size(), 2u);
    EXPECT_LE(random.size(), 6u);
    for (const std::string& u : random)
        EXPECT_TRUE(kinds.count(u)) << u;

    // Every scripted view is taken in turn (the camera only reports changes).
    std::vector<json> views = watched(rep, "CameraMovement.cameraViewIndex");
    std::vector<int> expected_views;
    for (const Wave& w : kScripted)
        if (expected_views.empty() || expected_views.back() != w.view)
            expected_views.push_back(w.view);
    ASSERT_GE(views.size(), expected_views.size());
    for (size_t i = 0; i < expected_views.size(); ++i)
        EXPECT_EQ(views[i], expected_views[i]) << "view change " << i;

    std::vector<json> numbers = watched(rep, "EnemyCrowdHandler.waveNumber");
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.back(), static_cast<int>(kScripted.size()) + 1);
    // One kill per unit, counted once, and each unit's coins reach the counter.
    std::vector<json> counts = watched(rep, "GameManager.enemyKillCount");
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), kills);
    EXPECT_EQ(counts.size(), static_cast<size_t>(kills) + 1) << "from 0, one kill at a time";
    EXPECT_EQ(rep["run"]["kills"], kills);
    EXPECT_EQ(rep["run"]["coins"], coins * 20) << "each coin pays 20";
    EXPECT_EQ(rep["run"]["waves"], static_cast<int>(kScripted.size()) + 1);

    // The same seed and script give the same run.
    scenario::GameRun again = run_roster("roster_again");
    ASSERT_EQ(again.exit_code, 0) << again.output;
    EXPECT_EQ(again.report["inspect"], rep["inspect"]);
    EXPECT_EQ(again.report["run"], rep["run"]);
    EXPECT_EQ(again.report["log"], rep["log"]);
}

TEST(Waves, TheRunSceneIdleCrowdsStartByCall)
{
    scenario::GameRun r = scenario::run_game("crowds", "--scene 2 --seed 5 --seconds 3", R"({
        "steps": [
            {"frame": 1, "inspect": "CarCrowdHandler.enemyCarModuleHandlers"},
            {"time": 1, "call": "CarCrowdHandler.InstantiateCars", "arg": 2},
            {"time": 1.5, "call": "BikeCrowdHandler.InstantiateBikes", "arg": 3},
            {"time": 2, "inspect": "CarCrowdHandler.enemyCarModuleHandlers"},
            {"time": 2, "inspect": "BikeCrowdHandler.enemyBikeModuleHandlers"}
        ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& rep = r.report;
    ASSERT_TRUE(rep.is_object()) << r.output;
    EXPECT_TRUE(rep["errors"].empty()) << rep["errors"].dump(1);
    ASSERT_EQ(rep["inspect"].size(), 3u) << rep["inspect"].dump(1);
    EXPECT_TRUE(rep["inspect"][0]["value"].empty()) << "idle until called";
    EXPECT_EQ(rep["inspect"][1]["value"].size(), 2u);
    EXPECT_EQ(rep["inspect"][2]["value"].size(), 3u);
}

// The run scene's waves through the real program: the first two waves are destroyed by scripted
// calls, and each next wave arrives at once; the third is fought from behind.
#include "scenario/game_run.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST(Waves, DestroyingAWaveBringsTheNextAtOnce)
{
    scenario::GameRun r = scenario::run_game("waves", "--scene 2 --seconds 7 --seed 5", R"js({
        "steps": [
            {"frame": 1, "inspect": "EnemyCrowdHandler.enemyModuleHandlers"},
            {"frame": 1, "watch": "EnemyCrowdHandler.waveNumber"},
            {"frame": 1, "watch": "CameraMovement.cameraViewIndex"},
            {"time": 2.5, "call": "DestructionModuleHandler.RemoveAllParts", "object": "EnemyCar(Clone)"},
            {"time": 2.5, "inspect": "EnemyCrowdHandler.enemyModuleHandlers"},
            {"time": 4.0, "call": "DestructionModuleHandler.RemoveAllParts", "object": "EnemyCar(Clone)"},
            {"time": 4.0, "inspect": "XpManager.tempXpHolder"},
            {"time": 4.5, "call": "DestructionModuleHandler.RemoveAllParts",
             "object": "EnemyCarMedium(Clone)"},
            {"time": 4.5, "inspect": "EnemyCrowdHandler.enemyModuleHandlers"},
            {"time": 4.6, "inspect": "XpManager.tempXpHolder"}
        ]
})js");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& rep = r.report;
    ASSERT_TRUE(rep.is_object()) << r.output;
    EXPECT_TRUE(rep["errors"].empty()) << rep["errors"].dump(1);
    EXPECT_EQ(rep["run"]["waves"], 3);
    EXPECT_EQ(rep["run"]["kills"], 3);

    std::vector<json> units, xp, waves, views;
    for (const json& e : rep["inspect"])
    {
        if (e["what"] == "EnemyCrowdHandler.enemyModuleHandlers")
            units.push_back(e["value"]);
        else if (e["what"] == "XpManager.tempXpHolder")
            xp.push_back(e["value"]);
        else if (e["what"] == "EnemyCrowdHandler.waveNumber")
            waves.push_back(e);
        else if (e["what"] == "CameraMovement.cameraViewIndex")
            views.push_back(e["value"]);
    }
    ASSERT_EQ(units.size(), 3u) << rep["inspect"].dump(1);
    EXPECT_EQ(units[0].size(), 1u) << "the first wave: one easy car";
    // Inspected on the frame of a wave's last kill, after it: the next wave is already there.
    EXPECT_EQ(units[1].size(), 2u) << "an easy and a medium car: " << units[1].dump();
    EXPECT_EQ(units[2].size(), 4u) << units[2].dump();
    // Experience is the start health of each unit's upper body: 200, then 300.
    ASSERT_EQ(xp.size(), 2u);
    EXPECT_EQ(xp[1].get<int>() - xp[0].get<int>(), 300);
    ASSERT_FALSE(waves.empty());
    EXPECT_EQ(waves.back()["value"], 3);
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.back(), 1) << "the third wave is fought from behind";
}

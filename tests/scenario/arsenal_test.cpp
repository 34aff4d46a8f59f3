// The automatic weapons and drones through the real program: the developer's panel that switches
// them on, and a run fought by them alone.
#include "scenario/game_run.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
using scenario::inspected;

// F9 shows the panel; its buttons are pressed through the hit test like the player's finger.
const char* kPanelScript = R"({"steps": [
    {"frame": 10, "key": "F9", "down": true},
    {"frame": 11, "key": "F9", "up": true},
    {"frame": 20, "inspect": "Object.active", "object": "/DevPanel/DevPanelBox"},
    {"frame": 30, "click": "Power7"},
    {"frame": 40, "click": "Power7"},
    {"frame": 50, "click": "AutoWeapon1"},
    {"frame": 200, "inspect": "PlayerDroneHandler.droneCount"},
    {"frame": 200, "inspect": "AutoShootWeaponController.shieldObj"},
    {"frame": 210, "key": "F9", "down": true},
    {"frame": 211, "key": "F9", "up": true},
    {"frame": 220, "inspect": "Object.active", "object": "/DevPanel/DevPanelBox"}
]})";
} // namespace

TEST(Arsenal, DeveloperPanelButtonsReachTheOperations)
{
    scenario::GameRun r =
        scenario::run_game("dev_panel", "--scene 2 --frames 230 --dev", kPanelScript);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.report["errors"], json::array()) << r.report["errors"].dump(1);
    EXPECT_EQ(inspected(r.report, "Object.active"), (std::vector<json>{true, false}));
    // Two presses of the drones' power: two drones; the shield button started the shield.
    EXPECT_EQ(inspected(r.report, "PlayerDroneHandler.droneCount"), std::vector<json>{2});
    const std::vector<json> shield = inspected(r.report, "AutoShootWeaponController.shieldObj");
    ASSERT_EQ(shield.size(), 1u);
    EXPECT_TRUE(shield[0].is_string()) << shield[0];
}

#ifdef NDEBUG
TEST(Arsenal, NoDeveloperPanelInAReleaseRunWithoutDev)
{
    scenario::GameRun r =
        scenario::run_game("no_dev_panel", "--scene 2 --frames 230", kPanelScript);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(inspected(r.report, "Object.active").empty());
    EXPECT_EQ(inspected(r.report, "PlayerDroneHandler.droneCount"), std::vector<json>{0});
    const std::string errors = r.report["errors"].dump();
    EXPECT_NE(errors.find("Power7"), std::string::npos) << errors;
    EXPECT_NE(errors.find("DevPanelBox"), std::string::npos) << errors;
}
#endif

namespace
{
// The automatic weapons switched on by call, and every 3 s a tap that starts on the kill counter
// and lifts over the road: the gun never fires, the lift asks for the FL bomb. The bar is emptied
// every second (it fills by at most two points a frame), so no cards pause the run.
std::string arsenal_script()
{
    json steps = json::array();
    for (int power : {4, 5, 6, 7, 7, 7}) // bombs, sticky bombs, shield, three drones
        steps.push_back(
            {{"frame", 5}, {"call", "WeaponUpgradesData.UpgradePower"}, {"arg", power}});
    for (const char* what :
         {"PlayerDroneHandler.droneCount", "PlayerWeaponController.FLbombPowerTimer",
          "PlayerWeaponController.isTouchingScreen", "CarAnimationMovement.cancelSCAAttack"})
        steps.push_back({{"frame", 6}, {"watch", what}});
    for (int frame = 60; frame < 60 * 60; frame += 60)
        steps.push_back({{"frame", frame}, {"call", "XpManager.ResetSlider"}});
    for (double t = 3; t < 60; t += 3)
    {
        steps.push_back({{"time", t}, {"pointer", "down"}, {"x", 130}, {"y", 663}});
        steps.push_back({{"time", t + 0.1}, {"pointer", "move"}, {"x", 640}, {"y", 300}});
        steps.push_back({{"time", t + 0.2}, {"pointer", "up"}, {"x", 640}, {"y", 300}});
    }
    return json{{"settings", {{"FLPower", 1}}}, {"steps", steps}}.dump();
}

std::vector<json> watched(const json& report, const std::string& what)
{
    std::vector<json> out;
    for (const json& r : report["inspect"])
        if (r["what"] == what)
            out.push_back(r);
    return out;
}
} // namespace

TEST(Arsenal, AutomaticWeaponsAloneFightARun)
{
    scenario::GameRun r =
        scenario::run_game("arsenal", "--scene 2 --seconds 60 --seed 3", arsenal_script());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& rep = r.report;
    EXPECT_EQ(rep["errors"], json::array()) << rep["errors"].dump(1);
    EXPECT_EQ(inspected(rep, "PlayerDroneHandler.droneCount"), std::vector<json>{3});
    // Never a touch on the play area: the gun did not fire once, yet enemies died.
    EXPECT_EQ(inspected(rep, "PlayerWeaponController.isTouchingScreen"), std::vector<json>{false});
    EXPECT_GT(rep["run"]["kills"].get<int>(), 0) << rep["run"].dump();

    // An FL bomb sets the cool-down afresh: each one came on a lift, only once the last cool-down
    // had run out, and every lift after that did bring one.
    const std::vector<json> timer = watched(rep, "PlayerWeaponController.FLbombPowerTimer");
    ASSERT_FALSE(timer.empty());
    std::vector<int> bombs;
    for (size_t i = 1; i < timer.size(); ++i)
        if (timer[i]["value"].get<double>() > timer[i - 1]["value"].get<double>())
        {
            EXPECT_LE(timer[i - 1]["value"].get<double>(), 0) << "frame " << timer[i]["frame"];
            EXPECT_GE(timer[i]["value"].get<double>(), 5.9); // the level-0 cool-down, 6 s
            bombs.push_back(timer[i]["frame"].get<int>());
        }
    ASSERT_GE(bombs.size(), 3u);
    for (size_t i = 1; i < bombs.size(); ++i)
    {
        EXPECT_GE(bombs[i] - bombs[i - 1], 6 * 60) << "before the cool-down ran out";
        EXPECT_LE(bombs[i] - bombs[i - 1], 10 * 60) << "a lift after the cool-down missed";
    }

    // A side attack met the shield and was called off.
    bool cut_short = false;
    for (const json& v : inspected(rep, "CarAnimationMovement.cancelSCAAttack"))
        cut_short = cut_short || v == true;
    EXPECT_TRUE(cut_short);
}

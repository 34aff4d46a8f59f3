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

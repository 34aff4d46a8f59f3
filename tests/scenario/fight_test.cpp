// The first fight, played as a tool outside the project plays it: the run scene headless, the
// machine gun brought up by name, the aim dragged down onto the car riding beside the player's car,
// and held there until the car is torn apart.
#include "scenario/game_run.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
// The frame of the first inspect entry of `what` on an object whose path ends in `object` with
// `value`, or -1.
int first_frame(const json& report, const std::string& what, const std::string& object,
                const json& value)
{
    for (const json& e : report["inspect"])
    {
        const std::string path = e["object"];
        if (e["what"] == what && path.size() >= object.size() &&
            path.compare(path.size() - object.size(), object.size(), object) == 0 &&
            e["value"] == value)
            return e["frame"];
    }
    return -1;
}
} // namespace

TEST(Fight, MachineGunTearsTheTargetCarApartInOrder)
{
    scenario::GameRun r = scenario::run_game("fight", "--scene 2 --seconds 14 --seed 3", R"({
        "steps": [
            {"frame": 2, "call": "PlayerWeaponController.ActiveGun", "arg": 1},
            {"frame": 2, "watch": "HealthHandler.currentHealth", "object": "UpperBody"},
            {"frame": 2, "watch": "DMPartDamageHandler.destroyed", "object": "DoorL"},
            {"frame": 2, "watch": "DMPartDamageHandler.destroyed", "object": "UpperBody"},
            {"frame": 2, "watch": "DMPartDamageHandler.destroyed", "object": "Bonnet"},
            {"frame": 2, "watch": "DMPartDamageHandler.destroyed", "object": "TyreFR"},
            {"frame": 2, "watch": "GameManager.enemyKillCount"},
            {"frame": 2, "watch": "Rigidbody.isKinematic", "object": "Torso"},
            {"frame": 5, "pointer": "down", "x": 900, "y": 400},
            {"frame": 6, "pointer": "move", "x": 907, "y": 290},
            {"time": 12, "pointer": "up"}
        ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& rep = r.report;
    ASSERT_TRUE(rep.is_object()) << r.output;
    EXPECT_TRUE(rep["errors"].empty()) << rep["errors"].dump(1);

    int first_hit = -1;
    for (const json& e : rep["inspect"])
        if (e["what"] == "HealthHandler.currentHealth" && e["frame"] > 2)
        {
            first_hit = e["frame"];
            break;
        }
    int door_off = first_frame(rep, "DMPartDamageHandler.destroyed", "DoorL", true);
    int body_off = first_frame(rep, "DMPartDamageHandler.destroyed", "UpperBody", true);
    int bonnet_off = first_frame(rep, "DMPartDamageHandler.destroyed", "Bonnet", true);
    int tyre_off = first_frame(rep, "DMPartDamageHandler.destroyed", "TyreFR", true);
    int ragdoll = first_frame(rep, "Rigidbody.isKinematic", "Torso", false);
    int kill = first_frame(rep, "GameManager.enemyKillCount", "", 1);

    ASSERT_GT(first_hit, 5) << rep["inspect"].dump(1);
    // The door facing the player's gun goes first, while the car lives on.
    ASSERT_GT(door_off, first_hit);
    ASSERT_GT(body_off, door_off);
    // Then the upper body's death tears the whole car apart inside one frame: every part breaks
    // off, the driver becomes a ragdoll, then the wave is told (the kill) and the car is removed.
    EXPECT_EQ(bonnet_off, body_off);
    EXPECT_EQ(tyre_off, body_off);
    EXPECT_EQ(ragdoll, body_off) << "the driver goes limp in the same frame";
    EXPECT_EQ(kill, body_off);
    EXPECT_EQ(rep["run"]["kills"], 1);
}

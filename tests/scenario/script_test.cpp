// What an input script reaches in the real scenes: objects by path (hidden ones too), references
// and vectors as arguments, values that operations return, and the properties of every object.
#include "scenario/game_run.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
// The inspect entries of `what`, in order.
std::vector<json> records(const json& report, const std::string& what)
{
    std::vector<json> out;
    for (const json& r : report["inspect"])
        if (r["what"] == what)
            out.push_back(r);
    return out;
}

const std::string kColumn = "/Canvas/RankLadder/Board/Column";
} // namespace

TEST(Script, AddressesHiddenCopiesByPathAndPassesReferencesByName)
{
    // The ladder is hidden in the menu; its two panels each hold a child named "Flag".
    scenario::GameRun r = scenario::run_game("script_paths", "--seconds 1", R"({"steps": [
        {"frame": 2, "inspect": "Object.active", "object": "RankLadder"},
        {"frame": 2, "inspect": "Image.sprite", "object": "/Canvas/RankLadder/Board/Column/You/Flag"},
        {"frame": 2, "inspect": "Image.sprite", "object": "Flag3"},
        {"frame": 3, "call": "PlayerRankInfo.SetPlayerRankAndName",
         "object": "/Canvas/RankLadder/Board/Column/Rival", "arg": [12, "Rex", "Flag3"]},
        {"frame": 3, "call": "PlayerRankInfo.SetPlayerRankAndName",
         "object": "/Canvas/RankLadder/Board/Column/You", "arg": [40, "Me", null]},
        {"frame": 3, "call": "PlayerRankInfo.SetPlayerRankAndName", "object": "Rival",
         "arg": [1, "x", "NoSuchFlag"]},
        {"frame": 4, "inspect": "Image.sprite", "object": "/Canvas/RankLadder/Board/Column/Rival/Flag"},
        {"frame": 4, "inspect": "Image.sprite", "object": "/Canvas/RankLadder/Board/Column/You/Flag"},
        {"frame": 4, "inspect": "PlayerRankInfo.Rank", "object": "/Canvas/RankLadder/Board/Column/Rival"},
        {"frame": 4, "inspect": "PlayerRankInfo.flagImage", "object": "Rival"},
        {"frame": 4, "inspect": "Transform.parent", "object": "Flag3"},
        {"frame": 5, "call": "RankUIManager.GetFlag", "object": "RankLadder"},
        {"frame": 5, "inspect": "Transform.position"},
        {"frame": 6, "quit": true}
    ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& report = r.report;
    ASSERT_TRUE(report.is_object()) << r.output;

    EXPECT_EQ(records(report, "Object.active").at(0)["value"], false);
    std::vector<json> sprites = records(report, "Image.sprite");
    ASSERT_EQ(sprites.size(), 4u);
    const json own_flag = sprites[0]["value"], named_flag = sprites[1]["value"];
    ASSERT_NE(own_flag, named_flag);
    // The rival's panel took the look of the flag named by the reference argument; the player's
    // panel, given none, kept its own.
    EXPECT_EQ(sprites[2]["object"], kColumn + "/Rival/Flag");
    EXPECT_EQ(sprites[2]["value"], named_flag);
    EXPECT_EQ(sprites[3]["value"], own_flag);
    EXPECT_EQ(records(report, "PlayerRankInfo.Rank").at(0)["value"], 12);
    // A reference field reads as the path of the object that holds it.
    EXPECT_EQ(records(report, "PlayerRankInfo.flagImage").at(0)["value"], kColumn + "/Rival/Flag");
    EXPECT_EQ(records(report, "Transform.parent").at(0)["value"], "/Canvas/RankLadder/Flags");

    // A returned value is recorded: here a reference, as a path.
    std::vector<json> returned = records(report, "RankUIManager.GetFlag");
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned[0]["frame"], 5);
    EXPECT_EQ(returned[0]["object"], "/Canvas/RankLadder");
    EXPECT_EQ(returned[0]["value"].get<std::string>().rfind("/Canvas/RankLadder/Flags/Flag", 0), 0u)
        << returned[0];

    // A name that finds no object is an error, and so is a property without its object.
    const json& errors = report["errors"];
    ASSERT_EQ(errors.size(), 2u) << errors.dump(1);
    EXPECT_NE(errors[0].get<std::string>().find("\"NoSuchFlag\""), std::string::npos);
    EXPECT_NE(errors[0].get<std::string>().find("not found"), std::string::npos);
    EXPECT_NE(errors[1].get<std::string>().find("needs an \"object\""), std::string::npos);
}

TEST(Script, PassesVectorsAndWatchesAMovingObject)
{
    scenario::GameRun r =
        scenario::run_game("script_vectors", "--scene 2 --seconds 5 --seed 3", R"({
        "steps": [
            {"frame": 0, "watch": "Transform.position", "object": "RoadPiece0"},
            {"frame": 2, "watch": "DMPartDamageHandler.destroyed", "object": "DoorR"},
            {"time": 3, "inspect": "GameManager.coinCount"},
            {"time": 3, "call": "ParticleManager.InstantateCoin", "arg": [[3, 1, 20], 2]},
            {"time": 3, "call": "DMPartDamageHandler.DamagePart", "object": "DoorR",
             "arg": [100000, "DoorR", false]},
            {"time": 3.5, "inspect": "DMPartDamageHandler.destroyed", "object": "DoorR"},
            {"time": 3.5, "call": "DMPartDamageHandler.DamagePart", "object": "DoorR",
             "arg": [100000, null, false]},
            {"time": 4.5, "inspect": "GameManager.coinCount"}
        ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& report = r.report;
    ASSERT_TRUE(report.is_object()) << r.output;
    EXPECT_EQ(report["errors"], json::array()) << report["errors"].dump(1);

    // The road piece moves every frame, so the watch records every frame, towards the player.
    std::vector<json> road = records(report, "Transform.position");
    ASSERT_GT(road.size(), 100u);
    EXPECT_EQ(road[0]["object"], "/Road/RoadPiece0");
    EXPECT_EQ(road[1]["frame"], 1);
    EXPECT_LT(road[1]["value"][2].get<double>(), road[0]["value"][2].get<double>());

    // Two coins at a point given as a vector reach the player.
    std::vector<json> coins = records(report, "GameManager.coinCount");
    ASSERT_EQ(coins.size(), 2u);
    EXPECT_GT(coins[1]["value"].get<int>(), coins[0]["value"].get<int>());

    // A part named as its own damage source takes no damage; with none it is torn off.
    std::vector<json> destroyed = records(report, "DMPartDamageHandler.destroyed");
    ASSERT_GE(destroyed.size(), 3u);
    EXPECT_EQ(destroyed[1]["value"], false); // the inspect at 3.5 s
    EXPECT_EQ(destroyed.back()["value"], true);
}

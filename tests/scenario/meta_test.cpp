// The menu's rank ladder and versus screens through the real program: the ladder climbs past a
// gift and pays it, its button opens the search, and the found opponent is stored and shown.
#include "scenario/game_run.h"

#include <algorithm>
#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
bool logged(const json& report, const std::string& line)
{
    for (const json& l : report["log"])
        if (l["text"] == line)
            return true;
    return false;
}
} // namespace

TEST(Meta, LadderClimbsPastAGiftThenTheSearchFindsAnOpponent)
{
    // The menu's game controller climbs 3 ranks a visit: from 19802 past the gift below 19800.
    scenario::GameRun r = scenario::run_game("meta", "--seconds 40", R"({
      "settings": {"PlayerRank": 19802, "lastRewardedRank": 20000},
      "steps": [
        {"frame": 20, "click": "RankLadderButton_missing_is_an_error"},
        {"frame": 21, "click": "LadderButton"},
        {"time": 17.0, "inspect": "RankUIManager.playerRank"},
        {"time": 17.5, "click": "NextMatchButton"},
        {"time": 18.0, "inspect": "RandomOpponent.opponentName"},
        {"time": 23.0, "inspect": "SetOpponentInfo.opponentNameTextInGame"},
        {"time": 23.5, "quit": true}
    ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& report = r.report;
    ASSERT_TRUE(report.is_object()) << r.output;
    // Only the deliberately misspelt click is an error.
    ASSERT_EQ(report["errors"].size(), 1u) << report["errors"].dump(1);
    EXPECT_NE(report["errors"][0].get<std::string>().find("RankLadderButton_missing"),
              std::string::npos);

    ASSERT_EQ(report["inspect"].size(), 3u) << report["inspect"].dump(1);
    EXPECT_EQ(report["inspect"][0]["value"], 19799);
    EXPECT_TRUE(logged(report, "Get gift ..........Gift(Clone)"));
    EXPECT_TRUE(logged(report, "Rank Reward : Coin"));
    EXPECT_FALSE(logged(report, "Rank Reward : Character"));

    const json& settings = report["settings"];
    EXPECT_EQ(settings["PlayerRank"], 19799);
    EXPECT_EQ(settings["lastRewardedRank"], 19799);
    EXPECT_EQ(settings["PlayerRankReward"], 2);
    ASSERT_TRUE(settings.contains("AiName"));
    const std::string name = settings["AiName"].get<std::string>();
    const std::vector<std::string> boys = {"Liam",   "Noah",  "Oliver",   "Ethan", "William",
                                           "Elijah", "James", "Benjamin", "Lucas", "Mason"};
    const std::vector<std::string> girls = {"Olivia",    "Emma",   "Ava", "Sophia", "Isabella",
                                            "Charlotte", "Amelia", "Mia", "Harper", "Evelyn"};
    const int face = settings["AiFaceNumber"].get<int>();
    ASSERT_GE(face, 0);
    ASSERT_LT(face, 6);
    const auto& names = face <= 2 ? boys : girls;
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " " << face;
    EXPECT_GE(settings["OpponentRank"].get<int>(), 19779);
    EXPECT_LE(settings["OpponentRank"].get<int>(), 19818);
    // The opponent panel of the menu holds the label the name went to.
    EXPECT_EQ(report["inspect"][2]["value"], "/Canvas/OpponentInfo/OpponentPanel/Name");
    EXPECT_EQ(report["scenes"].size(), 2u); // the screens stay in the menu
}

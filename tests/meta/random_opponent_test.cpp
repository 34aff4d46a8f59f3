// The versus screen: names that fit the faces, the rank drawn near the player's, and the found
// opponent stored and shown on the in-game panel.
#include "flow/flow_support.h"
#include "meta/random_opponent.h"
#include "meta/set_opponent_info.h"
#include "platform/ui/graphic.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace flowtest;

namespace
{
// The versus screen on its fixture scene, with helpers that read what a player would see. Tests
// that need stored settings write them before open(), which activates the search object and runs
// the first frame.
struct Versus : FlowWorld
{
    game::RandomOpponent& search()
    {
        return *object("Versus").get_component<game::RandomOpponent>();
    }
    void open()
    {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(load("meta/opponent.json")) << all_errors();
        object("Versus").set_active(true);
        step();
    }
    std::string text(const std::string& name)
    {
        return object(name).get_component<platform::Text>()->text;
    }
    int shown_face(const char* prefix)
    {
        int face = -1, count = 0;
        for (int i = 0; i < 6; ++i)
            if (shown(prefix + std::to_string(i)))
                face = i, ++count;
        // Exactly one shown face gives its index. Otherwise the result is negative and can match
        // no face: none shown gives -1, two shown give -3.
        return count == 1 ? face : -1 - count;
    }
};

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}
} // namespace

TEST(RandomOpponent, MaleFacesGetBoysNamesAndTheOthersGirlsNames)
{
    Versus w;
    w.open();
    game::RandomOpponent& s = w.search();
    std::vector<int> seen(6, 0);
    // If the six faces are equally likely, a given one is missed by all 300 draws with a chance of
    // (5/6)^300, about 2 in 10^24, so the final check that each was seen does not fail by luck.
    for (int i = 0; i < 300; ++i)
    {
        s.GenerateAIRandomFace();
        ASSERT_GE(s.randomFaceNumber, 0);
        ASSERT_LT(s.randomFaceNumber, 6);
        ++seen[s.randomFaceNumber];
        EXPECT_EQ(w.shown_face("F"), s.randomFaceNumber);
        // Faces 0 to 2 take boys' names, 3 to 5 girls' names.
        EXPECT_TRUE(contains(s.randomFaceNumber <= 2 ? s.boyNames : s.girlNames, s.opponentName))
            << s.randomFaceNumber << " " << s.opponentName;
        EXPECT_EQ(w.text("Name"), s.opponentName);
    }
    for (int n : seen)
        EXPECT_GT(n, 0);
}

TEST(RandomOpponent, TheOpponentRankLiesFromTwentyBetterToNineteenWorse)
{
    struct Case
    {
        int player;
        int best, worst;
    };
    // The range is the player's rank minus 20 up to, but not including, plus 20, with the lower
    // end held at 1. Rank 100 gives 80 to 119; rank 5 would start at -15 and so gives 1 to 24.
    const Case cases[] = {{20000, 19980, 20019}, {100, 80, 119}, {5, 1, 24}, {1, 1, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.player);
        auto [first, end] = game::RandomOpponent::opponent_rank_range(c.player);
        EXPECT_EQ(first, c.best);
        EXPECT_EQ(end - 1, c.worst);
        // The fixed seed makes each run draw the same numbers, and 4000 draws over at most 40
        // ranks are plenty to meet both ends.
        platform::Random random(7);
        int lo = 1 << 30, hi = -(1 << 30);
        for (int i = 0; i < 4000; ++i)
        {
            int r = random.range(first, end);
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        EXPECT_EQ(lo, c.best);
        EXPECT_EQ(hi, c.worst); // never the player's rank + 20
    }
}

TEST(RandomOpponent, TheLastDrawBeforeTheFindIsStoredAndShown)
{
    Versus w;
    w.settings().set_int("PlayerRank", 20000);
    w.open();
    // This stops just short of 2 s, the earliest moment of a find.
    w.step_seconds(1.9);
    EXPECT_EQ(w.text("Searching"), "SEARCHING...");
    EXPECT_FALSE(w.shown("InGamePanel"));

    // Found after 2 or 3 s; the draws stop there and the panel follows 0.5 s later.
    int found_frame = -1;
    // At 60 frames a second, 120 more frames reach about 3.9 s, past the later find at 3 s.
    for (int i = 0; i < 120 && found_frame < 0; ++i)
    {
        w.step();
        if (w.text("Searching") == "OPPONENT FOUND !")
            found_frame = i;
    }
    ASSERT_GE(found_frame, 0);
    // Name and face are noted at the find, so a draw made after it would show up as a difference
    // below.
    const std::string name = w.search().opponentName;
    const int face = w.search().randomFaceNumber;
    // 0.45 s and then 0.1 s put one check on each side of the panel's 0.5 s delay.
    w.step_seconds(0.45);
    EXPECT_FALSE(w.shown("InGamePanel"));
    w.step_seconds(0.1);
    ASSERT_TRUE(w.shown("InGamePanel"));
    EXPECT_EQ(w.search().opponentName, name);
    EXPECT_EQ(w.settings().get_string("AiName"), name);
    EXPECT_EQ(w.settings().get_int("AiFaceNumber"), face);
    EXPECT_EQ(w.text("InGameName"), name);
    EXPECT_EQ(w.shown_face("G"), face);
    int rank = w.settings().get_int("OpponentRank");
    EXPECT_GE(rank, 19980);
    EXPECT_LE(rank, 20019);
}

TEST(SetOpponentInfo, ShowsTheStoredOpponentWithoutASearch)
{
    Versus w;
    // The scene is loaded without open(), so the test never activates the search and the panel has
    // only the stored values to show.
    ASSERT_TRUE(w.load("meta/opponent.json")) << w.all_errors();
    w.settings().set_string("AiName", "Kate");
    w.settings().set_int("AiFaceNumber", 4);
    w.step();
    game::SetOpponentInfo::instance->ActiveOpponentInfo();
    EXPECT_TRUE(w.shown("InGamePanel"));
    EXPECT_EQ(w.text("InGameName"), "Kate");
    EXPECT_EQ(w.shown_face("G"), 4);

    w.settings().set_int("AiFaceNumber", 1);
    game::SetOpponentInfo::instance->ActiveOpponentInfo();
    EXPECT_EQ(w.shown_face("G"), 1); // the earlier face does not stay behind

    // Face 9 is outside 0 to 5: the earlier face stays shown, and the world records a fault that
    // names the list.
    w.settings().set_int("AiFaceNumber", 9);
    game::SetOpponentInfo::instance->ActiveOpponentInfo();
    EXPECT_EQ(w.shown_face("G"), 1);
    ASSERT_FALSE(w.world.faults().empty());
    EXPECT_NE(w.world.faults().back().text.find("AiFacesInGame"), std::string::npos);
}

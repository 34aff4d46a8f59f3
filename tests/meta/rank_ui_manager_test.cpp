// The rank ladder on a small fixture: the first layout, scrolls up, down, by nothing and to the
// top, the gift passed on the way and the reward cycle it pays.
#include "flow/flow_support.h"
#include "meta/player_rank_info.h"
#include "meta/rank_ui_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace flowtest;

namespace
{
struct Ladder : FlowWorld
{
    game::RankUIManager& manager()
    {
        return *object("Ladder").get_component<game::RankUIManager>();
    }

    // Opens the screen with a rank change and gifts on or off, and lays the column out.
    void open(int change, bool gifts = true)
    {
        ASSERT_TRUE(load("meta/ladder.json")) << all_errors();
        manager().updateRank = change;
        manager().giftedLeaderboard = gifts;
        object("Ladder").set_active(true);
        step();
    }
    // Runs until the buttons to go on show; false when they never do.
    bool finish(double max_seconds = 40)
    {
        for (int i = 0; i < static_cast<int>(max_seconds / dt) && !shown("Next"); ++i)
            step();
        return shown("Next");
    }

    struct Slot
    {
        float y;
        int rank; // -1 for a gift
        bool player;
    };
    // Every shown panel of the column and the player's, top first.
    std::vector<Slot> column()
    {
        game::RankUIManager& m = manager();
        float ref = m.referenceRectTransform->transform().local_position().y;
        std::vector<Slot> out;
        for (const auto& r : m.playerInfoPanels)
        {
            if (!r->object().active_self())
                continue;
            const game::PlayerRankInfo* info = r->get_component<game::PlayerRankInfo>();
            out.push_back({r->transform().local_position().y - ref, info ? info->Rank : -1, false});
        }
        out.push_back({m.playerInfoPanel->transform().local_position().y - ref,
                       m.playerRankInfo->Rank, true});
        std::sort(out.begin(), out.end(), [](const Slot& a, const Slot& b) { return a.y > b.y; });
        return out;
    }
    // The shown ranks run on by one from the top down, whoever holds them, with gifts only
    // directly below a multiple of the interval, and the panels stand one slot apart.
    void expect_ordered_column()
    {
        std::vector<Slot> c = column();
        int last = -1;
        for (size_t i = 0; i < c.size(); ++i)
        {
            SCOPED_TRACE(i);
            if (i > 0)
            {
                EXPECT_NEAR(c[i - 1].y - c[i].y, 50, 1.5f);
            }
            if (c[i].rank == -1)
            {
                EXPECT_EQ(last % 200, 0) << "a gift below rank " << last;
                continue;
            }
            if (last != -1)
            {
                EXPECT_EQ(c[i].rank, last + 1);
            }
            last = c[i].rank;
        }
    }
    std::string text(const std::string& name)
    {
        return object(name).get_component<platform::Text>()->text;
    }
};
} // namespace

TEST(RankUIManager, FirstOpeningStoresTheStartingRankAndLaysOutTenNeighbours)
{
    Ladder w;
    w.open(15);
    EXPECT_EQ(w.settings().get_int("PlayerRank"), 20000);
    EXPECT_EQ(w.settings().get_int("lastRewardedRank"), 20000);
    EXPECT_EQ(w.manager().lastRewardedRank, 20000);
    EXPECT_EQ(w.text("Change"), "+15");

    std::vector<Ladder::Slot> c = w.column();
    ASSERT_EQ(c.size(), 11u); // no gift in the player's own slot although 20000 is a gift rank
    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(c[i].y, 250 - 50 * i, 1e-3f);
        EXPECT_EQ(c[i].rank, 19995 + i);
        EXPECT_EQ(c[i].player, i == 5);
    }
    EXPECT_EQ(w.manager().UpperRectTransforms.size(), 5u);
    EXPECT_EQ(w.manager().LowerRectTransforms.size(), 5u);
    const game::PlayerRankInfo* first =
        w.manager().playerInfoPanels[0]->get_component<game::PlayerRankInfo>();
    EXPECT_EQ(first->playerRank->text, "#19999"); // the nearest above is made first
    EXPECT_FALSE(first->playerNameText->text.empty());
    EXPECT_EQ(first->flagImage->sprite, "flag");
}

TEST(RankUIManager, AGiftRankAboveThePlayerTakesTwoSlots)
{
    Ladder w;
    w.settings().set_int("PlayerRank", 19802);
    w.settings().set_int("lastRewardedRank", 20000);
    w.open(0);
    std::vector<Ladder::Slot> c = w.column();
    // 19797..19801 above, the gift below 19800; 19803..19807 below.
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[3].rank, 19800);
    EXPECT_EQ(c[4].rank, -1);
    EXPECT_NEAR(c[3].y - c[4].y, 50, 1e-3f);
    bool available = false;
    for (const auto& r : w.manager().playerInfoPanels)
        available |= r->object().compare_tag("Gift");
    EXPECT_TRUE(available);
}

TEST(RankUIManager, ScrollsEndAtTheNewRankWithTheColumnInOrder)
{
    struct Case
    {
        const char* what;
        int start;
        int change;
        int stored_after;
        bool gift;
        const char* last_line; // the line the scroll ends with, or none
    };
    const Case cases[] = {
        {"first climb, no gift passed", 20000, 15, 19985, false, nullptr},
        {"no change scrolls at once", 20000, 0, 20000, false, nullptr},
        {"a fall", 19810, -15, 19825, false, "Continue"},
        {"past the gift below 19800", 19810, 15, 19795, true, "Rank Reward : Coin"},
        {"a long climb", 19990, 40, 19950, false, nullptr},
        // The visit after climbing past a gift: the gift now lies below the player.
        {"a climb with the gift just below", 19799, 3, 19796, false, nullptr},
        {"to the top of the ladder", 6, 15, 1, false, nullptr},
        {"a stored rank past the top starts at the top", -4, 3, 1, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ladder w;
        w.settings().set_int("PlayerRank", c.start);
        w.settings().set_int("lastRewardedRank", 20000);
        w.open(c.change);
        ASSERT_TRUE(w.finish());
        EXPECT_EQ(w.settings().get_int("PlayerRank"), c.stored_after);
        EXPECT_EQ(w.manager().playerRank, c.stored_after);
        EXPECT_EQ(w.manager().playerRankInfo->Rank, c.stored_after);
        EXPECT_EQ(w.manager().playerInfoPanel->transform().local_scale().x < 1.03f, true);
        EXPECT_EQ(w.manager().playerRankInfo->GiftIcon->active_self(), c.gift);
        EXPECT_EQ(w.count_log("Get gift ..........Gift(Clone)"), c.gift ? 1 : 0);
        EXPECT_EQ(w.settings().get_int("lastRewardedRank"), c.gift ? c.stored_after : 20000);
        if (c.last_line)
        {
            EXPECT_EQ(w.count_log(c.last_line), 1);
        }
        w.expect_ordered_column();
        std::vector<Ladder::Slot> col = w.column();
        const auto player = std::find_if(col.begin(), col.end(), [](auto& s) { return s.player; });
        const long above = player - col.begin(), below = col.end() - player - 1;
        if (c.stored_after > 10)
        {
            EXPECT_GE(above, 4) << "the top of the column is empty";
        }
        EXPECT_GE(below, 4) << "the bottom of the column is empty";
        EXPECT_FALSE(w.manager().scrolling());
        EXPECT_EQ(w.world.faults().empty(), c.start >= 1);
    }
}

TEST(RankUIManager, GiftsCycleCoinCharacterCoin)
{
    struct Case
    {
        int reward_before; // 0: the key is missing
        const char* line;
        int reward_after;
    };
    const Case cases[] = {{0, "Rank Reward : Coin", 2},
                          {1, "Rank Reward : Coin", 2},
                          {2, "Rank Reward : Character", 3},
                          {3, "Rank Reward : Coin", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reward_before);
        Ladder w;
        w.settings().set_int("PlayerRank", 19610);
        w.settings().set_int("lastRewardedRank", 19800);
        if (c.reward_before)
            w.settings().set_int("PlayerRankReward", c.reward_before);
        w.open(15);
        ASSERT_TRUE(w.finish());
        EXPECT_EQ(w.count_log(c.line), 1);
        EXPECT_EQ(w.count_log("Rank Reward : Coin") + w.count_log("Rank Reward : Character"), 1);
        EXPECT_EQ(w.settings().get_int("PlayerRankReward"), c.reward_after);
        EXPECT_EQ(w.settings().get_int("lastRewardedRank"), 19595);
        EXPECT_EQ(w.shown("Character"), c.reward_before == 2);
        EXPECT_EQ(w.shown("FlyingCoins"), c.reward_before != 2);
        EXPECT_FALSE(w.shown("GiftPanel"));
        if (c.reward_before != 2)
        {
            EXPECT_EQ(w.text("CoinText"), "+200");
        }
    }
}

TEST(RankUIManager, ATakenGiftPaysNothing)
{
    Ladder w;
    w.settings().set_int("PlayerRank", 19810);
    w.settings().set_int("lastRewardedRank", 19790); // the gift at 19800 is collected
    w.open(15);
    ASSERT_TRUE(w.finish());
    EXPECT_FALSE(w.manager().playerRankInfo->GiftIcon->active_self());
    EXPECT_EQ(w.count_log("Rank Reward : Coin") + w.count_log("Rank Reward : Character"), 0);
    EXPECT_EQ(w.settings().get_int("lastRewardedRank"), 19790);
}

TEST(RankUIManager, TheSecondScrollOfTheButtonClimbsAgainAndAPressMidScrollIsIgnored)
{
    Ladder w;
    w.open(15);
    w.step(30);
    w.manager().UpdateRank(); // the first scroll is still running
    ASSERT_TRUE(w.finish());
    EXPECT_EQ(w.settings().get_int("PlayerRank"), 19985);
    w.object("Next").set_active(false);
    w.manager().UpdateRank();
    ASSERT_TRUE(w.finish());
    EXPECT_EQ(w.settings().get_int("PlayerRank"), 19970);
    w.expect_ordered_column();
}

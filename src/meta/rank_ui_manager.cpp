#include "meta/rank_ui_manager.h"

#include "flow/game_manager.h"
#include "meta/player_rank_info.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/settings_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

namespace game
{
GW_COMPONENT(RankUIManager)
{
    GW_FIELD(playerRank);
    GW_FIELD(fakeInfoPanelObject).required();
    GW_FIELD(playerInfoPanel).required();
    GW_FIELD(giftPanelObject).required();
    GW_FIELD(giftTakenPanelObject).required();
    GW_FIELD(playerInfoPanels);
    GW_FIELD(removedPanel);
    GW_FIELD(referenceRectTransform);
    GW_FIELD(AllFlags);
    GW_FIELD(Flag);
    GW_FIELD(randomNames);
    GW_FIELD(upperLastPanelTransform);
    GW_FIELD(lowerLastPanelTransform);
    GW_FIELD(UpperRectTransforms);
    GW_FIELD(LowerRectTransforms);
    GW_FIELD(targetPositions);
    GW_FIELD(playerRankInfo);
    GW_FIELD(rankOfPanelNearToPlayer);
    GW_FIELD(upperLastAddedPanelScore);
    GW_FIELD(lowerLastAddedPanelScore);
    GW_FIELD(lastRewardedRank);
    GW_FIELD(updateRank);
    GW_FIELD(nextMatchButton);
    GW_FIELD(characterListAtGift);
    GW_FIELD(RankRewardBtton);
    GW_FIELD(NoThanksRankReward);
    GW_FIELD(updateRankText);
    GW_FIELD(giftedLeaderboard);
    GW_FIELD(GiftInterval).min(1);
    GW_FIELD(GiftPanel);
    GW_FIELD(RareCharacterRewardParent);
    GW_FIELD(CoinRewardParent);
    GW_FIELD(GiftAnimationObject);
    GW_FIELD(AnimatedCoinParent);
    GW_FIELD(coinRewardText);
    GW_OP(InstantiatePanel);
    GW_OP(InstantiateGiftPanel);
    GW_OP(UpdatePlayerRank);
    GW_OP(ScrollUpAnimation);
    GW_OP(ScrollDownAnimation);
    GW_OP(CheckReward);
    GW_OP(GetName);
    GW_OP(GetFlag);
    GW_OP(UpdateRank);
    GW_OP(ActiveNextMatchButton);
}

namespace
{
constexpr int kStartRank = 20000;       // a first visit starts at the bottom of the ladder
constexpr int kTopRank = 1;             // nobody climbs past the first place
constexpr float kSlot = 50;             // interface units between two panels of the column
constexpr float kRecycleAt = 250;       // a panel this far from the player is made anew elsewhere
constexpr int kNeighbours = 5;          // rank panels laid out on each side at the start
constexpr float kFirstWait = 2;         // scaled seconds before the scroll starts
constexpr float kSlowSpeed = 200;       // column speed at the start and end, units per second
constexpr float kFastSpeed = 1700;      // column speed in between
constexpr int kSlowDownRanks = 10;      // the last ranks of a climb slow the column down
constexpr float kRankCountSeconds = 10; // the shown rank reaches the target after this
constexpr float kMakeRoomSpeed = 100;   // units per second the lower panels move down
constexpr float kGrownScale = 1.3f;     // the player's panel while the column scrolls
constexpr int kGiftCoins = 200;         // shown on the coin reward; coins come from coin effects
const char* const kPlayerName = "You";
const char* const kGiftTag = "Gift";

void show(const platform::Ref<platform::Object>& o, bool shown)
{
    if (o)
        o->set_active(shown);
}

std::string change_text(int change)
{
    return change >= 0 ? "+" + std::to_string(change) : std::to_string(change);
}

bool contains(const std::vector<RankUIManager::Rect>& list, const RankUIManager::Rect& r)
{
    return std::find(list.begin(), list.end(), r) != list.end();
}

platform::vec3 approach(platform::vec3 from, platform::vec3 to, float fraction)
{
    return from + (to - from) * fraction;
}
} // namespace

std::vector<std::string> RankUIManager::default_names()
{
    return {"Liam",     "Noah",      "Oliver",  "Ethan",  "William",   "Elijah",    "James",
            "Benjamin", "Lucas",     "Mason",   "Olivia", "Emma",      "Ava",       "Sophia",
            "Isabella", "Charlotte", "Amelia",  "Mia",    "Harper",    "Evelyn",    "Joy",
            "Dusti",    "Mayme",     "Dalia",   "Jesse",  "Marcia",    "Hana",      "Forest",
            "Rex",      "Evelyn",    "Kali",    "Onita",  "Sharla",    "Lisha",     "Luciano",
            "Latrisha", "Johnna",    "Kate",    "Tammi",  "Simona",    "Rocky",     "Maria",
            "Christa",  "Ashlee",    "Syble",   "Lakia",  "Alma",      "Marilyn",   "Daphne",
            "Mirella",  "Lai",       "Melonie", "Rose",   "Yvette",    "Meredith",  "Rosalee",
            "Mirna",    "Lashunda",  "Antony",  "Otha",   "Florencia", "Augustine", "Sabrina",
            "Kathey",   "Sona",      "Lajuana"};
}

void RankUIManager::awake()
{
    instance = this;
}

// [SECTION] Laying out the column
void RankUIManager::start()
{
    if (GameManager::instance)
        updateRank = GameManager::instance->updatePlayerRank;
    platform::SettingsStore& store = world().services().settings();
    if (!store.has_key("PlayerRank"))
        store.set_int("PlayerRank", playerRank);
    playerRank = store.get_int("PlayerRank");
    if (playerRank < kTopRank)
    {
        platform::report_fault(*this, "playerRank",
                               "stored \"PlayerRank\" " + std::to_string(playerRank) +
                                   " is above the first place; the ladder starts at 1");
        playerRank = kTopRank;
    }
    if (!store.has_key("lastRewardedRank"))
        store.set_int("lastRewardedRank", playerRank);
    lastRewardedRank = store.get_int("lastRewardedRank");

    playerInfoPanels.clear();
    UpperRectTransforms.clear();
    LowerRectTransforms.clear();
    referenceRectTransform = fakeInfoPanelObject->get_component<platform::RectTransform>();
    playerRankInfo = playerInfoPanel->get_component<PlayerRankInfo>();
    if (!referenceRectTransform || !playerRankInfo)
    {
        platform::report_fault(*this,
                               referenceRectTransform ? "playerInfoPanel" : "fakeInfoPanelObject",
                               "needs a RectTransform and the player's panel a PlayerRankInfo");
        return;
    }

    int a = 0;
    for (int n = 1; n <= kNeighbours; ++n)
    {
        int rank = playerRank - n;
        InstantiatePanel(rank, kSlot * a + kSlot, false);
        a += giftedLeaderboard && is_gift_rank(rank) ? 2 : 1;
    }
    upperLastPanelTransform = playerInfoPanels.back();

    int b = 0;
    if (giftedLeaderboard && playerRank <= kStartRank - 1 && is_gift_rank(playerRank))
    {
        InstantiateGiftPanel(playerRank, -kSlot, false);
        b = 1;
    }
    for (int i = 1; i <= kNeighbours; ++i)
    {
        int rank = playerRank + i;
        InstantiatePanel(rank, -kSlot * b - kSlot, false);
        b += giftedLeaderboard && is_gift_rank(rank) ? 2 : 1;
    }
    lowerLastPanelTransform = playerInfoPanels.back();

    show_player(playerRank);
    if (updateRankText)
        updateRankText->text = change_text(updateRank);
    UpdatePlayerRank(updateRank);
}

bool RankUIManager::is_gift_rank(int rank) const
{
    return GiftInterval > 0 && rank % GiftInterval == 0;
}

float RankUIManager::offset(const Rect& r) const
{
    return r->transform().local_position().y -
           referenceRectTransform->transform().local_position().y;
}

void RankUIManager::place(platform::RectTransform& r, float y)
{
    move(r, referenceRectTransform->transform().local_position() + platform::vec3(0, y, 0));
}

// The anchored position moves with the transform, so a panel made this frame, which the layout
// has not placed yet, is not put back where its template stood.
void RankUIManager::move(platform::RectTransform& r, platform::vec3 local)
{
    platform::vec3 delta = local - r.transform().local_position();
    r.anchoredPosition += platform::vec2(delta);
    r.transform().set_local_position(local);
}

int RankUIManager::rank_of(const Rect& r) const
{
    const PlayerRankInfo* info = r ? r->get_component<PlayerRankInfo>() : nullptr;
    return info ? info->Rank : -1;
}

void RankUIManager::InstantiatePanel(int rank, float pos, bool setUpperAndLowerRef)
{
    if (!fakeInfoPanelObject || !referenceRectTransform)
        return;
    if (giftedLeaderboard && is_gift_rank(rank) && rank <= kStartRank - 1 && pos > 0 &&
        rank >= kTopRank)
    {
        InstantiateGiftPanel(rank, pos, true);
        pos += kSlot;
    }
    platform::Object* parent = fakeInfoPanelObject->parent();
    platform::Object& copy = parent ? world().instantiate(*fakeInfoPanelObject, *parent)
                                    : world().instantiate(*fakeInfoPanelObject);
    platform::RectTransform* rect = copy.get_component<platform::RectTransform>();
    place(*rect, pos);
    if (PlayerRankInfo* info = copy.get_component<PlayerRankInfo>())
        info->SetPlayerRankAndName(rank, GetName(), GetFlag());
    playerInfoPanels.push_back(rect);
    // Past the top of the ladder the slots stay empty but keep their place in the column.
    copy.set_active(rank >= kTopRank);
    if (pos > 0)
        upperLastAddedPanelScore = rank;
    else
        lowerLastAddedPanelScore = rank;
    add_to_column(rect, setUpperAndLowerRef);
    if (giftedLeaderboard && rank <= kStartRank && rank >= kTopRank && pos < 0 &&
        is_gift_rank(rank))
        InstantiateGiftPanel(rank, pos - kSlot, true);
}

void RankUIManager::InstantiateGiftPanel(int rank, float pos, bool setUpperAndLowerRef)
{
    if (!giftPanelObject || !giftTakenPanelObject || !referenceRectTransform)
        return;
    const platform::Object& original =
        pos > 0 && rank < lastRewardedRank ? *giftPanelObject : *giftTakenPanelObject;
    platform::Object* parent = giftPanelObject->parent();
    platform::Object& copy =
        parent ? world().instantiate(original, *parent) : world().instantiate(original);
    platform::RectTransform* rect = copy.get_component<platform::RectTransform>();
    place(*rect, pos);
    playerInfoPanels.push_back(rect);
    copy.set_active(true);
    add_to_column(rect, setUpperAndLowerRef);
}

void RankUIManager::add_to_column(const Rect& r, bool setUpperAndLowerRef)
{
    // The player's panel grows over its neighbours, so it is drawn after every panel made.
    if (playerInfoPanel && playerInfoPanel->parent() == r->object().parent())
        playerInfoPanel->set_as_last_sibling();
    float y = offset(r);
    // A panel becomes the last of its own side only: a gift laid out below the player (the visit
    // after climbing past it) must not become the top end, where new rivals join the column.
    if (setUpperAndLowerRef)
    {
        if (y > 0)
            upperLastPanelTransform = playerInfoPanels.back();
        else
            lowerLastPanelTransform = playerInfoPanels.back();
    }
    if (y > 0)
        UpperRectTransforms.push_back(r);
    else if (y < 0)
        LowerRectTransforms.push_back(r);
}

std::string RankUIManager::GetName()
{
    if (randomNames.empty())
        return {};
    return randomNames[world().random().range(0, static_cast<int>(randomNames.size()))];
}

platform::Ref<platform::Image> RankUIManager::GetFlag()
{
    if (AllFlags.empty())
        return {};
    return AllFlags[world().random().range(0, static_cast<int>(AllFlags.size()))];
}

// [SECTION] Scrolling
void RankUIManager::UpdatePlayerRank(int var)
{
    if (updateRankText)
        updateRankText->text = change_text(var);
    if (var < 0)
        ScrollDownAnimation(-var);
    else
        ScrollUpAnimation(-var);
}

bool RankUIManager::start_scroll(platform::Routine routine)
{
    // One scroll at a time: a second one over a moving column would tear its lists apart.
    if (scroll_ || !playerRankInfo)
        return false;
    scroll_ = start_routine(std::move(routine));
    return true;
}

platform::RoutineHandle RankUIManager::ScrollUpAnimation(int change)
{
    start_scroll(scroll(change, false));
    return scroll_;
}

platform::RoutineHandle RankUIManager::ScrollDownAnimation(int change)
{
    start_scroll(scroll(change, true));
    return scroll_;
}

void RankUIManager::show_player(int rank)
{
    if (playerRankInfo)
        playerRankInfo->SetPlayerRankAndName(rank, kPlayerName, {});
}

void RankUIManager::grow_player(platform::vec3 goal)
{
    platform::Transform& t = playerInfoPanel->transform();
    t.set_local_scale(approach(t.local_scale(), goal, 0.1f));
}

void RankUIManager::recycle(const Rect& r)
{
    for (std::vector<Rect>* list : {&playerInfoPanels, &UpperRectTransforms, &LowerRectTransforms})
        list->erase(std::remove(list->begin(), list->end(), r), list->end());
    world().destroy(r->object());
}

// The column moves past the player's panel, down when climbing and up when falling, until the
// nearest rank panel on the side it comes from is the new neighbour.
platform::Routine RankUIManager::scroll(int change, bool falling)
{
    if (playerRankInfo->GiftIcon)
        playerRankInfo->GiftIcon->set_active(false); // a gift counts for the scroll that passed it
    show_player(playerRank);
    co_await platform::wait_seconds(kFirstWait);

    float speed = kSlowSpeed;
    const int target = std::max(kTopRank, playerRank + change);
    beyond_old_slot_ = falling ? UpperRectTransforms : LowerRectTransforms;
    world().services().settings().set_int("PlayerRank", target);
    co_await platform::end_of_frame();

    const platform::vec3 grown(kGrownScale, kGrownScale, 1);
    for (;;)
    {
        grow_player(grown);
        if (kGrownScale - playerInfoPanel->transform().local_scale().x < 0.1f)
            break;
        co_await platform::end_of_frame();
    }

    float timer = 0;
    removedPanel.reset();
    co_await platform::end_of_frame();

    // Climbing, panels pass from the upper list to the lower; falling, the other way round.
    std::vector<Rect>& from = falling ? LowerRectTransforms : UpperRectTransforms;
    std::vector<Rect>& to = falling ? UpperRectTransforms : LowerRectTransforms;
    const float sign = falling ? 1.0f : -1.0f;
    Rect gift_seen;
    for (;;)
    {
        const float step = sign * speed * world().time().fixed_delta_time();
        for (const Rect& r : playerInfoPanels)
        {
            place(*r, offset(r) + step);
            float y = sign * offset(r);
            if (y > kRecycleAt)
                removedPanel = r;
            if (y > 0)
            {
                auto left = std::find(from.begin(), from.end(), r);
                if (left != from.end())
                    from.erase(left);
                if (!contains(to, r))
                    to.push_back(r);
            }
        }
        if (!from.empty() && rank_of(from[0]) != -1)
            rankOfPanelNearToPlayer = rank_of(from[0]);
        const int near = rankOfPanelNearToPlayer;
        if (falling ? near == target : target - near == 1)
            break;
        // Falling, near stays below the target, so the column keeps speeding up.
        const bool fast =
            falling ? near - target <= kSlowDownRanks : near - target >= kSlowDownRanks;
        if (fast)
            speed += (kFastSpeed - speed) * 0.07f;
        else
            speed += (kSlowSpeed - speed) * 0.085f;
        if (!falling && !from.empty() && rank_of(from[0]) == -1 &&
            from[0]->object().compare_tag(kGiftTag) && playerRankInfo->GiftIcon)
        {
            playerRankInfo->GiftIcon->set_active(true);
            // Once per gift passed, not on every frame it spends next to the player.
            if (!(gift_seen == from[0]))
                platform::log_info("Get gift .........." + from[0]->object().name);
            gift_seen = from[0];
        }
        if (removedPanel)
        {
            Rect gone = removedPanel;
            recycle(gone);
            if (falling)
                InstantiatePanel(lowerLastAddedPanelScore + 1,
                                 offset(lowerLastPanelTransform) - kSlot, true);
            else
                InstantiatePanel(upperLastAddedPanelScore - 1,
                                 offset(upperLastPanelTransform) + kSlot, true);
        }
        timer += world().time().delta_time();
        float t = std::clamp(timer / kRankCountSeconds, 0.0f, 1.0f);
        playerRank = static_cast<int>(playerRank + (target - playerRank) * t);
        show_player(playerRank);
        removedPanel.reset();
        co_await platform::end_of_frame();
    }
    co_await start_routine(make_room_and_settle(target, falling));
}

// The panels below the player move down one slot and count one rank further; the player's panel
// shrinks back into the gap.
platform::Routine RankUIManager::make_room_and_settle(int target, bool falling)
{
    playerRank = target;
    // The panels the player passed make room for it. Those beyond the player's old slot close
    // that slot instead: climbing, the ones that were below stay as they are; falling, the ones
    // that were above come down a slot and count one rank further, like the passed ones.
    std::vector<Rect> movers;
    for (const Rect& r : LowerRectTransforms)
        if (falling || !contains(beyond_old_slot_, r))
            movers.push_back(r);
    if (falling)
        for (const Rect& r : UpperRectTransforms)
            if (contains(beyond_old_slot_, r))
                movers.push_back(r);
    beyond_old_slot_.clear();
    targetPositions.clear();
    for (const Rect& r : movers)
        targetPositions.push_back(r->transform().local_position() - platform::vec3(0, kSlot, 0));
    co_await platform::wait_seconds(1);
    co_await platform::end_of_frame();

    platform::vec3 destination = playerInfoPanel->transform().local_position();
    for (;;)
    {
        const float step = kMakeRoomSpeed * world().time().delta_time();
        for (const Rect& r : movers)
            move(*r, r->transform().local_position() - platform::vec3(0, step, 0));
        if (movers.empty() || targetPositions[0].y - movers[0]->transform().local_position().y > -1)
        {
            for (size_t i = movers.size(); i-- > 0;)
            {
                move(*movers[i], targetPositions[i]);
                if (PlayerRankInfo* info = movers[i]->get_component<PlayerRankInfo>())
                    info->UpdateRank(1);
            }
            show_player(target);
            if (falling && !LowerRectTransforms.empty())
                destination = LowerRectTransforms[0]->transform().local_position() +
                              platform::vec3(0, kSlot, 0);
            else if (!falling && !UpperRectTransforms.empty())
                destination = UpperRectTransforms[0]->transform().local_position() -
                              platform::vec3(0, kSlot, 0);
            co_await platform::end_of_frame();
            break;
        }
        co_await platform::end_of_frame();
    }

    platform::Transform& player = playerInfoPanel->transform();
    for (;;)
    {
        player.set_local_scale(approach(player.local_scale(), platform::vec3(1), 0.1f));
        platform::vec3 next = approach(player.local_position(), destination, 0.5f);
        if (platform::RectTransform* rect =
                playerInfoPanel->get_component<platform::RectTransform>())
            move(*rect, next);
        else
            player.set_local_position(next);
        if (player.local_scale().x - 1 < 0.03f)
            break;
        co_await platform::end_of_frame();
    }
    if (falling)
        platform::log_info("Continue");
    co_await start_routine(check_reward());
}

// [SECTION] Gifts and the buttons to go on
platform::RoutineHandle RankUIManager::CheckReward()
{
    return start_routine(check_reward());
}

platform::Routine RankUIManager::check_reward()
{
    co_await platform::wait_seconds(0);
    platform::SettingsStore& store = world().services().settings();
    if (playerRankInfo && playerRankInfo->GiftIcon && playerRankInfo->GiftIcon->active_self())
    {
        if (!store.has_key("PlayerRankReward"))
            store.set_int("PlayerRankReward", 1);
        store.set_int("lastRewardedRank", playerRank);
        lastRewardedRank = playerRank;
        show(GiftPanel, true);
        show(GiftAnimationObject, true);
        co_await platform::wait_seconds(2);

        show(GiftAnimationObject, false);
        int i = store.get_int("PlayerRankReward");
        if (i == 2)
        {
            show(RareCharacterRewardParent, true);
            platform::log_info("Rank Reward : Character");
            store.set_int("PlayerRankReward", 3);
            co_await platform::wait_seconds(2);
        }
        else
        {
            if (coinRewardText)
                coinRewardText->text = "+" + std::to_string(kGiftCoins);
            show(CoinRewardParent, true);
            co_await platform::wait_seconds(1);
            show(AnimatedCoinParent, true);
            platform::log_info("Rank Reward : Coin");
            i = i + 1 > 3 ? 1 : i + 1;
            store.set_int("PlayerRankReward", i);
            co_await platform::wait_seconds(2);
        }
        show(GiftPanel, false);
    }
    ActiveNextMatchButton();
}

void RankUIManager::UpdateRank()
{
    for (const platform::Ref<platform::Object>& o : RankRewardBtton)
        show(o, false);
    for (const platform::Ref<platform::Object>& o : NoThanksRankReward)
        show(o, false);
    UpdatePlayerRank(updateRank);
}

void RankUIManager::ActiveNextMatchButton()
{
    for (const platform::Ref<platform::Object>& o : nextMatchButton)
        show(o, true);
}
} // namespace game

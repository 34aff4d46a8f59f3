// RankUIManager: the rank ladder screen: a column of invented rivals around the player's own
// panel, laid out on opening, scrolled to the player's new rank, and the gift paid on the way.
// Only the player's rank and the gift cycle are stored; every rival is drawn anew.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <string>
#include <vector>

namespace platform
{
class Text;
class Image;
class RectTransform;
} // namespace platform

namespace game
{
class PlayerRankInfo;

class RankUIManager final : public platform::Component
{
public:
    using Rect = platform::Ref<platform::RectTransform>;
    using Objects = std::vector<platform::Ref<platform::Object>>;

    static inline platform::Ref<RankUIManager> instance;
    int playerRank = 20000;
    platform::Ref<platform::Object> fakeInfoPanelObject;
    platform::Ref<platform::Object> playerInfoPanel;
    platform::Ref<platform::Object> giftPanelObject;
    platform::Ref<platform::Object> giftTakenPanelObject;
    std::vector<Rect> playerInfoPanels; // in order of making
    Rect removedPanel;
    Rect referenceRectTransform; // the column's positions are y offsets from it
    std::vector<platform::Ref<platform::Image>> AllFlags;
    platform::Ref<platform::Image> Flag;
    std::vector<std::string> randomNames = default_names();
    Rect upperLastPanelTransform;
    Rect lowerLastPanelTransform;
    std::vector<Rect> UpperRectTransforms; // above the player, nearest first
    std::vector<Rect> LowerRectTransforms; // below the player, nearest first
    std::vector<platform::vec3> targetPositions;
    platform::Ref<PlayerRankInfo> playerRankInfo;
    int rankOfPanelNearToPlayer = 50;
    int upperLastAddedPanelScore = 0;
    int lowerLastAddedPanelScore = 0;
    int lastRewardedRank = 19700;
    int updateRank = 0; // positive climbs
    Objects nextMatchButton;
    Objects characterListAtGift;
    Objects RankRewardBtton;
    Objects NoThanksRankReward;
    platform::Ref<platform::Text> updateRankText;
    bool giftedLeaderboard = false;
    int GiftInterval = 200;
    platform::Ref<platform::Object> GiftPanel;
    platform::Ref<platform::Object> RareCharacterRewardParent;
    platform::Ref<platform::Object> CoinRewardParent;
    platform::Ref<platform::Object> GiftAnimationObject;
    platform::Ref<platform::Object> AnimatedCoinParent;
    platform::Ref<platform::Text> coinRewardText;

    void InstantiatePanel(int rank, float pos, bool setUpperAndLowerRef);
    void InstantiateGiftPanel(int rank, float pos, bool setUpperAndLowerRef);
    void UpdatePlayerRank(int var);
    platform::RoutineHandle ScrollUpAnimation(int updateRank);
    platform::RoutineHandle ScrollDownAnimation(int updateRank);
    platform::RoutineHandle CheckReward();
    std::string GetName();
    platform::Ref<platform::Image> GetFlag();
    void UpdateRank();
    void ActiveNextMatchButton();

    static std::vector<std::string> default_names();
    // True while a scroll or its reward check runs.
    bool scrolling() const { return static_cast<bool>(scroll_); }

private:
    void awake() override;
    void start() override;

    platform::Routine scroll(int change, bool falling);
    platform::Routine make_room_and_settle(int target, bool falling);
    platform::Routine check_reward();
    bool is_gift_rank(int rank) const;
    float offset(const Rect& r) const; // y from the reference position
    void place(platform::RectTransform& r, float y);
    void move(platform::RectTransform& r, platform::vec3 local);
    void add_to_column(const Rect& r, bool setUpperAndLowerRef);
    void show_player(int rank);
    void grow_player(platform::vec3 goal);
    void recycle(const Rect& r);
    int rank_of(const Rect& r) const; // -1 for gift panels
    bool start_scroll(platform::Routine routine);

    platform::RoutineHandle scroll_;
    std::vector<Rect> beyond_old_slot_; // panels on the far side of the player's slot at the start
};
} // namespace game

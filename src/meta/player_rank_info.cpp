/*
 * Fills one rank panel: both public methods change the stored Rank and then call show_rank(), so
 * number and label stay in step. Unset labels are skipped.
 */
#include "meta/player_rank_info.h"

#include "platform/core/registry.h"
#include "platform/ui/graphic.h"

namespace game
{
GW_COMPONENT(PlayerRankInfo)
{
    GW_FIELD(playerNameText);
    GW_FIELD(playerRank);
    GW_FIELD(flagImage);
    GW_FIELD(Rank);
    GW_FIELD(GiftIcon);
    GW_OP(SetPlayerRankAndName);
    GW_OP(UpdateRank);
}

void PlayerRankInfo::SetPlayerRankAndName(int rank, std::string name,
                                          platform::Ref<platform::Image> flag)
{
    Rank = rank;
    show_rank();
    if (playerNameText)
        playerNameText->text = std::move(name);
    if (flag && flagImage)
    {
        flagImage->sprite = flag->sprite;
        flagImage->color = flag->color;
    }
}

// Adds to the rank rather than replacing it: 120 with updateBy 1 becomes 121 and shows "#121".
void PlayerRankInfo::UpdateRank(int updateBy)
{
    Rank += updateBy;
    show_rank();
}

void PlayerRankInfo::show_rank()
{
    if (playerRank)
        playerRank->text = "#" + std::to_string(Rank);
}
} // namespace game

// PlayerRankInfo: the labels of one rank panel of the ladder, a rival's or the player's own.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>

namespace platform
{
class Text;
class Image;
} // namespace platform

namespace game
{
class PlayerRankInfo final : public platform::Component
{
public:
    platform::Ref<platform::Text> playerNameText;
    platform::Ref<platform::Text> playerRank; // "#" and the rank
    platform::Ref<platform::Image> flagImage;
    int Rank = 0;
    platform::Ref<platform::Object> GiftIcon; // player's panel only

    // flag: the image whose look the panel's flag takes; none keeps the flag as it is.
    void SetPlayerRankAndName(int rank, std::string name, platform::Ref<platform::Image> flag);
    void UpdateRank(int updateBy);

private:
    void show_rank();
};
} // namespace game

/*
 * Hands the folder's component types to the platform's registry in one function, which
 * register_game_types() calls after the progression types and before the bot types.
 */
#include "game_types.h"
#include "meta/main_menu_heist_manager.h"
#include "meta/player_rank_info.h"
#include "meta/random_opponent.h"
#include "meta/rank_ui_manager.h"
#include "meta/screen_opener.h"
#include "meta/set_opponent_info.h"
#include "platform/core/registry.h"

namespace game
{
void register_meta_types()
{
    GW_REGISTER(MainMenuHeistManager);
    GW_REGISTER(PlayerRankInfo);
    GW_REGISTER(RandomOpponent);
    GW_REGISTER(RankUIManager);
    GW_REGISTER(ScreenOpener);
    GW_REGISTER(SetOpponentInfo);
}
} // namespace game

/*
 * Calls the platform's registration first and then each folder's in a fixed order, keeping no
 * state itself.
 */
#include "game_types.h"

#include "platform/app/platform_types.h"

namespace game
{
void register_game_types()
{
    platform::register_platform_types();
    register_flow_types();
    register_player_types();
    register_enemies_types();
    register_damage_types();
    register_progression_types();
    register_meta_types();
    register_bot_types();
}
} // namespace game

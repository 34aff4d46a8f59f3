/*
 * Registers the game's own types first, then the crowd-handler tests' extra types.
 */
#include "game_types.h"

void register_enemy_crowd_handler_test_types();

void register_tested_types()
{
    game::register_game_types();
    register_enemy_crowd_handler_test_types();
}

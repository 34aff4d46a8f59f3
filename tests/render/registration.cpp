/*
 * Answers the tests' call for type registration with the game's types.
 */
#include "game_types.h"

void register_tested_types()
{
    game::register_game_types();
}

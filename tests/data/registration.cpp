/*
 * Registers the game's component types, then the ones the tests define.
 */
#include "game_types.h"

void register_services_test_types();

void register_tested_types()
{
    game::register_game_types();
    register_services_test_types();
}

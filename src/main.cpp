/*
 * Registers types and installs autoplay before handing control to the platform's runner.
 */
#include "bot/autoplay.h"
#include "game_types.h"
#include "platform/app/runner.h"

int main(int argc, char** argv)
{
    game::register_game_types();
    game::install_autoplay();
    return platform::run_main(argc, argv);
}

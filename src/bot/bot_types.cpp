/*
 * Registers the three nested records of the bot's tuning, from the innermost out.
 */
#include "bot/autoplay.h"
#include "game_types.h"
#include "platform/core/registry.h"

namespace game
{
void register_bot_types()
{
    GW_REGISTER(Autoplay::Step);
    GW_REGISTER(Autoplay::Plan);
    GW_REGISTER(Autoplay::Tuning);
}
} // namespace game

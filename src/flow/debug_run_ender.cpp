/*
 * Polls one key each frame and calls GameOver(), which does nothing unless the game state is
 * Running.
 */
#include "flow/debug_run_ender.h"

#include "flow/game_manager.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace game
{
GW_COMPONENT(DebugRunEnder)
{
    GW_FIELD(key).required();
}

void DebugRunEnder::update()
{
    if (world().input().key_down(key) && GameManager::instance)
        GameManager::instance->GameOver();
}
} // namespace game

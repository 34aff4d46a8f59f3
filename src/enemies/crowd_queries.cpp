/*
 * Fits a crowd's requested vehicle count to its points, and sets or clears the player's current
 * enemy.
 */
#include "enemies/crowd_queries.h"

#include "enemies/enemy_module_handler.h"
#include "platform/core/world.h"
#include "player/player_weapon_controller.h"

#include <algorithm>

namespace game
{
int crowd_capacity(const platform::Component& crowd, int count,
                   const std::vector<platform::Ref<platform::Object>>& starts,
                   const std::vector<platform::Ref<platform::Object>>& targets, bool& told)
{
    // A vehicle needs a point from both lists, so the shorter one decides: 5 starts and 3 targets
    // allow 3 vehicles, and a negative count gives 0.
    const int points = static_cast<int>(std::min(starts.size(), targets.size()));
    if (count <= points)
        return std::max(count, 0);
    if (!told)
        platform::report_fault(crowd, "startPosPoints",
                               "asked for " + std::to_string(count) +
                                   " vehicles but has points for " + std::to_string(points) +
                                   "; made " + std::to_string(points));
    // The flag belongs to the caller, so later oversized requests from that crowd are still cut
    // down, but silently.
    told = true;
    return points;
}

void set_player_enemy(platform::Ref<EnemyModuleHandler> unit, float delay)
{
    PlayerWeaponController* player = PlayerWeaponController::instance.get();
    if (!player)
        return;
    // A null unit clears the choice at once and ignores the delay.
    if (unit)
        player->SetEnemyModule(unit, delay);
    else
        player->currentEnemyModule = nullptr;
}
} // namespace game

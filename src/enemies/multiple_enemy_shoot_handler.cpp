/*
 * Looks up the EnemyModuleHandler next to it once, in awake, and reports a fault when there is
 * none.
 */
#include "enemies/multiple_enemy_shoot_handler.h"

#include "enemies/enemy_module_handler.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace game
{
GW_COMPONENT(MultipleEnemyShootHandler)
{
    GW_FIELD(enemyModule);
}

void MultipleEnemyShootHandler::awake()
{
    // Replaces whatever the registered field held before, even with null.
    enemyModule = get_component<EnemyModuleHandler>();
    if (!enemyModule)
        platform::report_fault(*this, "enemyModule",
                               "no EnemyModuleHandler on the unit's root; its gunmen aim as Easy "
                               "and never see the unit destroyed");
}
} // namespace game

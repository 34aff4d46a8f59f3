#include "enemies/enemy_module_handler.h"

#include "enemies/bike_enemy_module_handler.h"
#include "enemies/car_module_handler.h"
#include "flow/game_manager.h"

namespace game
{
GW_COMPONENT(EnemyModuleHandler)
{
    GW_FIELD(enemyModule);
    GW_FIELD(difficulty);
    GW_FIELD(carModuleHandler);
    GW_FIELD(bikeModuleHandler);
    GW_FIELD(moduleIsDestroyed);
    GW_FIELD(left_crowd);
    GW_OP(RemoveModuleFromCrowd);
}

void EnemyModuleHandler::RemoveModuleFromCrowd()
{
    note_stub_call(*this, received, "RemoveModuleFromCrowd");
    if (left_crowd)
        return;
    left_crowd = true;
    if (GameManager::instance)
        GameManager::instance->RegisterKill();
}
} // namespace game

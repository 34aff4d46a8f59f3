#include "enemies/bike_enemy_module_handler.h"

#include "damage/destruction_module_handler.h"
#include "enemies/enemy_module_handler.h"
#include "enemies/tire_paticle_position_handler.h"

namespace game
{
GW_COMPONENT(BikeEnemyModuleHandler)
{
    GW_FIELD(enemyModuleHandler);
    GW_FIELD(destructionModule);
    GW_FIELD(destroyedTire);
    GW_FIELD(tireParticleSystems);
}
} // namespace game

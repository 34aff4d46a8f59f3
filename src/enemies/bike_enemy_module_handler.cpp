#include "enemies/bike_enemy_module_handler.h"

#include "damage/destruction_module_handler.h"
#include "enemies/enemy_module_handler.h"
#include "enemies/tire_paticle_position_handler.h"
#include "platform/core/format.h"

namespace game
{
GW_COMPONENT(BikeEnemyModuleHandler)
{
    GW_FIELD(enemyModuleHandler);
    GW_FIELD(destructionModule);
    GW_FIELD(destroyedTire);
    GW_FIELD(tireParticleSystems);
    GW_OP(RepositionCar);
}

void BikeEnemyModuleHandler::RepositionCar(platform::Ref<platform::Object> target, float delay)
{
    note_stub_call(*this, received, "RepositionCar",
                   (target ? target->path() : std::string("none")) + ", " +
                       platform::format_general(delay));
}
} // namespace game

#include "enemies/unit_coin_drop.h"

#include "damage/destruction_module_handler.h"
#include "damage/particle_manager.h"
#include "platform/core/world.h"

namespace game
{
GW_RECORD(UnitCoinDrop::Tuning)
{
    GW_FIELD(coin_count).min(0);
}

GW_COMPONENT(UnitCoinDrop)
{
    GW_FIELD(unit);
    GW_FIELD(tuning);
    GW_FIELD(paid);
}

void UnitCoinDrop::start()
{
    if (!unit)
        unit = object().get_component_in_parent<DestructionModuleHandler>();
    had_unit_ = static_cast<bool>(unit);
    if (!had_unit_)
        platform::report_fault(*this, "unit", "a coin drop outside any destruction module");
}

void UnitCoinDrop::late_update()
{
    // The module-health part breaks off and outlives its unit by two seconds: a unit that is
    // gone, or flagged destroyed, was torn apart.
    if (paid || !had_unit_ || (unit && !unit->moduleIsDestroyed))
        return;
    paid = true;
    if (ParticleManager::instance)
        ParticleManager::instance->InstantateCoin(transform().position(), tuning.coin_count);
}
} // namespace game

/*
 * Adds signed counts to a health total and marks the object Dead at zero or below; a later
 * positive count does not revive it.
 */
#include "damage/health_handler.h"

namespace game
{
GW_COMPONENT(HealthHandler)
{
    GW_FIELD(healthStat);
    GW_FIELD(startHealth);
    GW_FIELD(currentHealth);
    GW_OP(UpdateHealth);
    GW_OP(GetCurrentHealth);
    GW_OP(GetStartHealth);
}

void HealthHandler::UpdateHealth(int count)
{
    currentHealth += static_cast<float>(count);
    if (currentHealth <= 0)
        healthStat = HealthStat::Dead;
}

void HealthHandler::start()
{
    currentHealth = startHealth;
}
} // namespace game

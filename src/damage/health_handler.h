// HealthHandler: the health of one object (a damageable part, a limb, a bike piece). It only
// counts; whoever changes it reads healthStat afterwards.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace game
{
class HealthHandler final : public platform::Component
{
public:
    GW_ENUM(HealthStat, Alive, Dead);

    HealthStat healthStat = HealthStat::Alive; // never goes back to Alive once Dead
    float startHealth = 100;
    float currentHealth = 100; // not clamped: an overkill goes below zero

    // Damage comes in as a negative count.
    void UpdateHealth(int count);
    float GetCurrentHealth() const { return currentHealth; }
    float GetStartHealth() const { return startHealth; }
    bool is_dead() const { return healthStat == HealthStat::Dead; }

private:
    void start() override;
};
} // namespace game

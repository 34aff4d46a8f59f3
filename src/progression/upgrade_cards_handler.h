// UpgradeCardsHandler: the upgrade-card panel. The cards come with the experience bar; for now it
// is the flag that the panel is open, which holds back the FL power.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game
{
class WeaponUpgradesData;

class UpgradeCardsHandler final : public platform::Component
{
public:
    static inline platform::Ref<UpgradeCardsHandler> instance;
    platform::Ref<WeaponUpgradesData> weaponUpgradeData; // the one on the same object
    platform::Ref<platform::Object> UpgradeCardHolderPanel;
    bool upgradePanelActive = false;

private:
    void awake() override;
};
} // namespace game

#include "progression/upgrade_cards_handler.h"

#include "platform/core/registry.h"
#include "progression/weapon_upgrades_data.h"

namespace game
{
GW_COMPONENT(UpgradeCardsHandler)
{
    GW_FIELD(weaponUpgradeData);
    GW_FIELD(UpgradeCardHolderPanel);
    GW_FIELD(upgradePanelActive);
}

void UpgradeCardsHandler::awake()
{
    instance = this;
    weaponUpgradeData = get_component<WeaponUpgradesData>();
}
} // namespace game

/*
 * Registers the types of the upgrade cards, the weapon upgrades and the XP bar in one call: the
 * nested types first, then the four classes that stand on their own.
 */
#include "game_types.h"
#include "platform/core/registry.h"
#include "progression/upgrade_cards_handler.h"
#include "progression/weapon_upgrades_data.h"
#include "progression/xp_manager.h"

namespace game
{
void register_progression_types()
{
    GW_REGISTER(UpgradeCardsHandler::PropertyData);
    GW_REGISTER(UpgradeCardsHandler::CardInfoProperty);
    GW_REGISTER(UpgradeCardsHandler::AlignedCardAndRefs);
    GW_REGISTER(UpgradeCardInfo::CardInfo);
    GW_REGISTER(WeaponUpgradesData::LvlData);
    GW_REGISTER(WeaponUpgradesData::PowerLevel);
    GW_REGISTER(UpgradeCardsHandler);
    GW_REGISTER(UpgradeCardInfo);
    GW_REGISTER(WeaponUpgradesData);
    GW_REGISTER(XpManager);
}
} // namespace game

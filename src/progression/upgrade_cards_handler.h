// UpgradeCardsHandler: the upgrade-card choice. A full experience bar draws up to three of the
// powers the run can still raise, shows them in the layout for that many cards and pauses the
// game; tapping a card raises its power, closes the panel, resets the bar and resumes play.
// UpgradeCardInfo: one card of a layout (name, picture, text, stars, "new" badge, header).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class Animator;
class Image;
class Text;
} // namespace platform

namespace game
{
class WeaponUpgradesData;
class UIManager;
class UpgradeCardInfo;

class UpgradeCardsHandler final : public platform::Component
{
public:
    struct PropertyData
    {
        using gw_record_tag = void;
        std::string propertyName;
        std::string description; // the card's text comes from WeaponUpgradesData
        int propertyIndex = 0;
        std::string propertySprite; // a sprite name
    };

    struct CardInfoProperty
    {
        using gw_record_tag = void;
        int propertyNumber = 0; // power index
        std::string propertyName;
        std::string propertySprite;
        std::string description;
        int propertyLevel = 0;
    };

    struct AlignedCardAndRefs
    {
        using gw_record_tag = void;
        platform::Ref<platform::Object> cardsParent;
        std::vector<platform::Ref<UpgradeCardInfo>> upgradeCards; // left to right
    };

    static inline platform::Ref<UpgradeCardsHandler> instance;
    platform::Ref<WeaponUpgradesData> weaponUpgradeData; // the one on the same object
    platform::Ref<platform::Object> UpgradeCardHolderPanel;
    std::vector<AlignedCardAndRefs> alignedCards; // element n - 1 lays out n cards
    std::vector<PropertyData> propertyDatas;      // by power index
    std::vector<PropertyData> propertyDatasBackUp;
    std::vector<int> availablePowerIndexs; // offered whatever the gun and FL power
    std::vector<int> weaponIndexList;      // by weapon number: its power index
    std::vector<int> FLPowerIndexList;     // by FL power number: its power index, 1000 for none
    platform::Ref<UIManager> uiManager;
    bool upgradePanelActive = false; // open, and one fixed step of real time after; holds the FL

    void ActiveUpgradePanel();
    void UpgradeProperty(int propertyIndex);
    platform::RoutineHandle ChangeUpPanelActiveStatus();

    // Five cards for each power a run can be offered: the always-available ones, its gun, its FL
    // power.
    int most_cards_in_a_run() const;
    void check_load(platform::RuleFaults& faults) const;

private:
    void awake() override;
    void start() override;
    platform::Routine change_up_panel_active_status();
    void candidates(std::vector<int>& out);

    struct Drawn
    {
        int power;
        int level;
    };
    std::vector<int> pool_; // the powers a panel draws from
    std::vector<Drawn> drawn_;
};

class UpgradeCardInfo final : public platform::Component
{
public:
    struct CardInfo
    {
        using gw_record_tag = void;
        int propertyNumber = 0;
        platform::Ref<platform::Text> cardName;
        platform::Ref<platform::Image> propertyImage;
        platform::Ref<platform::Text> description;
    };

    CardInfo cardInfo;
    std::vector<platform::Ref<platform::Object>> levelStars; // one per level
    std::vector<platform::Ref<platform::Animator>> starAnimators;
    platform::Ref<platform::Object> newTag; // shown for a power not owned yet
    platform::Ref<platform::Image> headerImage;
    std::vector<std::string> headerSprites; // 1 for a power at level 0, 0 otherwise

    void SetCardInfo(int propertyNumber, std::string cardName, std::string propertySprite,
                     std::string descriptionText, int level);
    void show_card(int propertyNumber, std::string_view cardName, std::string_view propertySprite,
                   std::string_view descriptionText, int level);
    void ActiveStars(int starCount);
    void ClickOnCard();

    void check_load(platform::RuleFaults& faults) const;
};
} // namespace game

/*
 * Draws up to three upgrade cards, shows them while the game is paused and applies the one that is
 * tapped. ActiveUpgradePanel gathers the powers that can still be raised in pool_, moves its picks
 * to drawn_ and fills the layout made for that number of cards. A tap runs from ClickOnCard to
 * UpgradeProperty, which raises the power, hides the panel and resets the XP bar. The flag
 * upgradePanelActive outlasts the panel by a moment, so that other input code can ignore the end
 * of the tap.
 */
#include "progression/upgrade_cards_handler.h"

#include "flow/slow_motion_manager.h"
#include "flow/ui_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/ui/graphic.h"
#include "progression/weapon_upgrades_data.h"
#include "progression/xp_manager.h"

#include <algorithm>

namespace game
{
using Cards = UpgradeCardsHandler;

GW_RECORD(UpgradeCardsHandler::PropertyData)
{
    GW_FIELD(propertyName);
    GW_FIELD(description);
    GW_FIELD(propertyIndex);
    GW_FIELD(propertySprite);
}

GW_RECORD(UpgradeCardsHandler::CardInfoProperty)
{
    GW_FIELD(propertyNumber);
    GW_FIELD(propertyName);
    GW_FIELD(propertySprite);
    GW_FIELD(description);
    GW_FIELD(propertyLevel);
}

GW_RECORD(UpgradeCardsHandler::AlignedCardAndRefs)
{
    GW_FIELD(cardsParent).required();
    GW_FIELD(upgradeCards).required();
}

GW_COMPONENT(UpgradeCardsHandler)
{
    GW_FIELD(weaponUpgradeData);
    GW_FIELD(UpgradeCardHolderPanel).required();
    GW_FIELD(alignedCards).required();
    GW_FIELD(propertyDatas).required();
    GW_FIELD(propertyDatasBackUp);
    GW_FIELD(availablePowerIndexs);
    GW_FIELD(weaponIndexList);
    GW_FIELD(FLPowerIndexList);
    GW_FIELD(uiManager);
    GW_FIELD(upgradePanelActive);
    GW_OP(ActiveUpgradePanel);
    GW_OP(UpgradeProperty);
    GW_OP(ChangeUpPanelActiveStatus);
    GW_CHECK(check_load);
}

GW_RECORD(UpgradeCardInfo::CardInfo)
{
    GW_FIELD(propertyNumber);
    GW_FIELD(cardName).required();
    GW_FIELD(propertyImage).required();
    GW_FIELD(description).required();
}

GW_COMPONENT(UpgradeCardInfo)
{
    GW_FIELD(cardInfo);
    GW_FIELD(levelStars);
    GW_FIELD(starAnimators);
    GW_FIELD(newTag);
    GW_FIELD(headerImage);
    GW_FIELD(headerSprites);
    GW_OP(SetCardInfo);
    GW_OP(ActiveStars);
    GW_OP(ClickOnCard);
    GW_CHECK(check_load);
}

namespace
{
constexpr int kMostCards = 3;     // one layout for each count of cards, 1 to 3
constexpr int kPowerCount = 10;   // power indices 0 to 9
constexpr int kNoUpgrades = 1000; // an FL power without upgrades
constexpr int kCardsPerPower = 5; // a power is offered from level 0 to 4
constexpr int kStars = 5;         // one per upgrade a power can take

// An empty reference is passed over, so callers can hand in optional objects unchecked.
void show(const platform::Ref<platform::Object>& o, bool shown)
{
    if (o)
        o->set_active(shown);
}

// Names one list entry for a fault message: ("alignedCards", 2) gives "alignedCards[2]".
std::string entry_name(const char* field, size_t i)
{
    return std::string(field) + "[" + std::to_string(i) + "]";
}
} // namespace

// [SECTION] Load rules
int UpgradeCardsHandler::most_cards_in_a_run() const
{
    // An upper bound, not a forecast. A run has one gun and one FL power, so each of those lists
    // adds at most one power however long it is. With six shared powers, a gun and an FL power
    // that has upgrades, it gives (6 + 1 + 1) * 5 = 40.
    int powers = static_cast<int>(availablePowerIndexs.size());
    if (!weaponIndexList.empty())
        ++powers;
    for (int v : FLPowerIndexList)
        if (v != kNoUpgrades)
        {
            ++powers;
            break;
        }
    return powers * kCardsPerPower;
}

void UpgradeCardsHandler::check_load(platform::RuleFaults& faults) const
{
    if (alignedCards.size() != kMostCards)
        faults.add("alignedCards", "needs the layouts for 1, 2 and 3 cards, has " +
                                       std::to_string(alignedCards.size()));
    // Layout n serves n + 1 cards, so entry 2 needs at least three. The second bound leaves
    // surplus layouts out, as the size check above has already reported them.
    for (size_t n = 0; n < alignedCards.size() && n < kMostCards; ++n)
        if (alignedCards[n].upgradeCards.size() < n + 1)
            faults.add(entry_name("alignedCards", n) + ".upgradeCards",
                       "the layout for " + std::to_string(n + 1) + " cards has " +
                           std::to_string(alignedCards[n].upgradeCards.size()));
    if (propertyDatas.size() != kPowerCount)
        faults.add("propertyDatas",
                   "needs one entry per power (10), has " + std::to_string(propertyDatas.size()));
    // Only the FL list may hold kNoUpgrades; in the other two lists 1000 is reported like any
    // other number outside 0 to 9.
    auto powers = [&](const std::vector<int>& list, const char* field, bool none_allowed) {
        for (size_t i = 0; i < list.size(); ++i)
            if ((list[i] < 0 || list[i] >= kPowerCount) &&
                !(none_allowed && list[i] == kNoUpgrades))
                faults.add(entry_name(field, i), std::to_string(list[i]) + " is no power index");
    };
    powers(availablePowerIndexs, "availablePowerIndexs", false);
    powers(weaponIndexList, "weaponIndexList", false);
    powers(FLPowerIndexList, "FLPowerIndexList", true);
}

void UpgradeCardInfo::check_load(platform::RuleFaults& faults) const
{
    // The star this upgrade earns is star `level`, so a card needs one for each of the five.
    if (levelStars.size() < kStars)
        faults.add("levelStars", "needs 5 stars, has " + std::to_string(levelStars.size()));
    if (starAnimators.size() < kStars)
        faults.add("starAnimators",
                   "needs 5 animators, has " + std::to_string(starAnimators.size()));
    if (headerSprites.size() < 2)
        faults.add("headerSprites",
                   "needs 2 pictures, has " + std::to_string(headerSprites.size()));
}

// [SECTION] The panel
void UpgradeCardsHandler::awake()
{
    instance = this;
    weaponUpgradeData = get_component<WeaponUpgradesData>();
    // Built once: a full bar in the middle of a fight draws its cards without the heap.
    pool_.reserve(availablePowerIndexs.size() + 2); // and the gun's and the FL power's
    drawn_.reserve(kMostCards);
}

void UpgradeCardsHandler::start()
{
    uiManager = UIManager::instance;
}

void UpgradeCardsHandler::candidates(std::vector<int>& out)
{
    // The caller must have checked weaponUpgradeData, as ActiveUpgradePanel does. Entries are
    // appended to the list, so it must also arrive empty.
    WeaponUpgradesData& data = *weaponUpgradeData;
    for (int power : availablePowerIndexs)
        if (data.CheckWeaponUnlocks(power))
            out.push_back(power);
    // These are menu choices, not power indices; the two lists below translate them. Without a
    // UIManager, choice 0 is used for both.
    const int weapon = uiManager ? uiManager->selectedWeapon : 0;
    const int fl_power = uiManager ? uiManager->selectedFLPower : 0;
    if (weapon >= 0 && static_cast<size_t>(weapon) < weaponIndexList.size())
    {
        const int power = weaponIndexList[static_cast<size_t>(weapon)];
        if (data.CheckWeaponUnlocks(power))
            out.push_back(power);
    }
    else
        platform::report_fault(*this, "weaponIndexList",
                               "no entry for gun " + std::to_string(weapon));
    if (fl_power >= 0 && static_cast<size_t>(fl_power) < FLPowerIndexList.size())
    {
        const int power = FLPowerIndexList[static_cast<size_t>(fl_power)];
        // The marker is tested first, so 1000 is not passed on as a power index.
        if (power != kNoUpgrades && data.CheckWeaponUnlocks(power))
            out.push_back(power);
    }
    else
        platform::report_fault(*this, "FLPowerIndexList",
                               "no entry for FL power " + std::to_string(fl_power));
}

void UpgradeCardsHandler::ActiveUpgradePanel()
{
    if (!weaponUpgradeData)
    {
        platform::report_fault(*this, "weaponUpgradeData", "no WeaponUpgradesData on the object");
        return;
    }
    pool_.clear();
    candidates(pool_);
    if (pool_.empty())
        return; // nothing left to raise: no panel, no pause
    drawn_.clear();
    // Taken before the loop because the pool shrinks with each draw. With two candidates, a test
    // against the live size would stop after one card: at t = 1 only one entry is left.
    const size_t tries = pool_.size();
    for (size_t t = 0; t < tries && drawn_.size() < kMostCards; ++t)
    {
        const int pick =
            pool_[static_cast<size_t>(world().random().range(0, static_cast<int>(pool_.size())))];
        drawn_.push_back({pick, static_cast<int>(weaponUpgradeData->GetPowerLevel(pick))});
        // Taking the pick out keeps it from being drawn again for the same panel. Only the first
        // match goes, so this relies on a power being in the pool once.
        pool_.erase(std::find(pool_.begin(), pool_.end(), pick));
    }
    // Checked before anything is shown or paused, so a missing layout leaves the game running.
    if (drawn_.size() > alignedCards.size())
    {
        platform::report_fault(*this, "alignedCards",
                               "no layout for " + std::to_string(drawn_.size()) + " cards");
        return;
    }
    // The pool was not empty, so at least one card was drawn and the subtraction cannot wrap. Two
    // cards use alignedCards[1].
    AlignedCardAndRefs& layout = alignedCards[drawn_.size() - 1];
    for (size_t k = 0; k < drawn_.size(); ++k)
    {
        const auto [power, level] = drawn_[k];
        // A missing card costs only its own place; the others are still filled and shown.
        if (k >= layout.upgradeCards.size() || !layout.upgradeCards[k])
            continue;
        // A power without an entry still gets a card, with an empty name and picture. A negative
        // number becomes a huge one in the cast and fails the same test.
        const PropertyData* data = static_cast<size_t>(power) < propertyDatas.size()
                                       ? &propertyDatas[static_cast<size_t>(power)]
                                       : nullptr;
        layout.upgradeCards[k]->show_card(power, data ? data->propertyName : std::string_view(),
                                          data ? data->propertySprite : std::string_view(),
                                          weaponUpgradeData->description_of(power), level);
    }
    // Shown only after the cards are filled, so the panel does not open with the last panel's
    // texts.
    show(layout.cardsParent, true);
    show(UpgradeCardHolderPanel, true);
    // PlayerWeaponController reads this flag at a pointer lift and holds back the FL power while
    // it is set.
    upgradePanelActive = true;
    if (SlowMotionManager::instance)
        SlowMotionManager::instance->PauseGame();
    else
        platform::report_fault(*this, "upgradePanelActive", "the panel found no SlowMotionManager");
}

void UpgradeCardsHandler::UpgradeProperty(int propertyIndex)
{
    if (weaponUpgradeData)
        weaponUpgradeData->UpgradePower(propertyIndex);
    // Which layout was opened is not remembered, so all of them are hidden.
    for (const AlignedCardAndRefs& layout : alignedCards)
        show(layout.cardsParent, false);
    show(UpgradeCardHolderPanel, false);
    if (XpManager::instance)
        XpManager::instance->ResetSlider();
    // The lift of the tap that chose the card comes after this; it must not fire the FL power.
    ChangeUpPanelActiveStatus();
}

platform::RoutineHandle UpgradeCardsHandler::ChangeUpPanelActiveStatus()
{
    return start_routine(change_up_panel_active_status());
}

platform::Routine UpgradeCardsHandler::change_up_panel_active_status()
{
    // Waits in real time because game time may stand still during the pause. The wait is as long
    // as one fixed step, so the flag falls shortly after the tap and not within it.
    co_await platform::wait_real_seconds(world().time().fixed_delta_time());
    upgradePanelActive = false;
}

// [SECTION] One card
void UpgradeCardInfo::SetCardInfo(int propertyNumber, std::string cardName,
                                  std::string propertySprite, std::string descriptionText,
                                  int level)
{
    // The strings live until this call returns, which is long enough for show_card to copy from
    // its views of them.
    show_card(propertyNumber, cardName, propertySprite, descriptionText, level);
}

// The texts are copied into the ones the card holds, whose room stays from one panel to the next.
void UpgradeCardInfo::show_card(int propertyNumber, std::string_view cardName,
                                std::string_view propertySprite, std::string_view descriptionText,
                                int level)
{
    // Kept for ClickOnCard, which sends this number back as the power to raise.
    cardInfo.propertyNumber = propertyNumber;
    if (cardInfo.cardName)
        cardInfo.cardName->text.assign(cardName);
    if (cardInfo.propertyImage)
        cardInfo.propertyImage->sprite.assign(propertySprite);
    if (cardInfo.description)
        cardInfo.description->text.assign(descriptionText);
    ActiveStars(level);
}

// Takes the power's level before the upgrade. At level 2, stars 0 and 1 are shown as already
// earned, and star 2 is shown with its animator running as the one this card would add.
void UpgradeCardInfo::ActiveStars(int starCount)
{
    show(newTag, starCount == 0);
    // Level 0 means the power is new: it gets the tag and the second header picture, while higher
    // levels get the first.
    const size_t header = starCount == 0 ? 1 : 0;
    if (headerImage && header < headerSprites.size())
        headerImage->sprite = headerSprites[header];
    // The same card serves one panel after another, so the animators and stars of its last use are
    // switched off before the new ones are set.
    for (const platform::Ref<platform::Animator>& a : starAnimators)
        if (a)
            a->set_enabled(false);
    for (const platform::Ref<platform::Object>& star : levelStars)
        show(star, false);
    for (int i = 0; i < starCount && static_cast<size_t>(i) < levelStars.size(); ++i)
        show(levelStars[static_cast<size_t>(i)], true);
    // The index must name an existing star. With five stars, level 5 shows all of them in the loop
    // above and then ends here with a fault, as there is no sixth to animate.
    if (starCount < 0 || static_cast<size_t>(starCount) >= levelStars.size())
    {
        platform::report_fault(*this, "levelStars", "no star " + std::to_string(starCount));
        return;
    }
    show(levelStars[static_cast<size_t>(starCount)], true);
    if (static_cast<size_t>(starCount) < starAnimators.size() &&
        starAnimators[static_cast<size_t>(starCount)])
        starAnimators[static_cast<size_t>(starCount)]->set_enabled(true);
}

void UpgradeCardInfo::ClickOnCard()
{
    // The card changes nothing itself; the handler raises the power and closes the panel. Without
    // a handler the tap has no effect.
    if (UpgradeCardsHandler::instance)
        UpgradeCardsHandler::instance->UpgradeProperty(cardInfo.propertyNumber);
}
} // namespace game

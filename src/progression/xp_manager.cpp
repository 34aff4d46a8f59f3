/*
 * Fills the experience bar and hands over to the upgrade cards when it is full. Kills only add to
 * tempXpHolder, and count_up moves the bar towards that total at the end of a frame, while
 * UpdateXp adds to the bar directly. Both end in fill_bar, whose upgradePanelOpen flag stops the
 * counting until ResetSlider starts the next bar level. SetXpSlider draws from these fields, so it
 * has to run after they change.
 */
#include "progression/xp_manager.h"

#include "flow/flow_report.h"
#include "flow/game_manager.h"
#include "flow/slow_motion_manager.h"
#include "platform/core/format.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/ui/graphic.h"
#include "progression/upgrade_cards_handler.h"

#include <algorithm>

namespace game
{
GW_COMPONENT(XpManager)
{
    GW_FIELD(xpCountByLevel).required();
    GW_FIELD(currentLevel).min(0);
    GW_FIELD(currentLevelXpCount).min(0);
    GW_FIELD(sliderImage);
    GW_FIELD(levelText);
    GW_FIELD(levelTextBatch);
    GW_FIELD(xpCount);
    GW_FIELD(tempXpHolder);
    GW_FIELD(extraXPHolder);
    GW_FIELD(gameManager);
    GW_FIELD(upgradePanelOpen);
    GW_OP(UpdateXPOnKill);
    GW_OP(ResetSlider);
    GW_OP(UpdateXp);
    GW_OP(SetXpSlider);
    GW_CHECK(check_load);
}

namespace
{
constexpr int kPointsPerFrame = 2;
constexpr int kThresholdPastTheList = 1200; // UpdateXp's threshold beyond xpCountByLevel

void set_text(const platform::Ref<platform::Text>& label, const std::string& text)
{
    // SetXpSlider runs on every counted frame, so a label is written only when its text differs.
    if (label && label->text != text)
        label->text = text;
}
} // namespace

// Every bar level a run can reach needs its threshold: one more than the cards the run can give.
void XpManager::check_load(platform::RuleFaults& faults) const
{
    for (size_t i = 0; i < xpCountByLevel.size(); ++i)
        if (xpCountByLevel[i] <= 0)
            faults.add("xpCountByLevel[" + std::to_string(i) + "]",
                       "threshold " + std::to_string(xpCountByLevel[i]) + " is not above 0");
    for (platform::Object* root : faults.file_roots)
        if (const UpgradeCardsHandler* cards =
                root->get_component_in_children<UpgradeCardsHandler>(true))
        {
            // Each card raises currentLevel by one. From level 0, a run of 30 cards ends at level
            // 30, which reads the 31st threshold.
            const size_t needed = static_cast<size_t>(cards->most_cards_in_a_run()) + 1;
            if (xpCountByLevel.size() < needed)
                faults.add("xpCountByLevel", std::to_string(xpCountByLevel.size()) +
                                                 " thresholds, but a run can reach " +
                                                 std::to_string(needed) + " bar levels");
            break;
        }
}

void XpManager::awake()
{
    instance = this;
    tempXpHolder = 0;
    SetXpSlider();
    start_routine(count_up());
}

void XpManager::start()
{
    gameManager = GameManager::instance;
}

int XpManager::threshold() const
{
    if (currentLevel >= 0 && static_cast<size_t>(currentLevel) < xpCountByLevel.size())
        return xpCountByLevel[static_cast<size_t>(currentLevel)];
    return kThresholdPastTheList;
}

// Runs at the end of every frame, paused or not: the pause itself starts from here.
platform::Routine XpManager::count_up()
{
    for (;;)
    {
        co_await platform::end_of_frame();
        // gameManager is set in start, after this routine was started in awake, hence the null
        // test.
        if (upgradePanelOpen || !gameManager ||
            gameManager->gameState != GameManager::GameState::Running)
            continue;
        // With 5 points earned, the bar goes 2, 4, 5. The test keeps a bar that UpdateXp has put
        // ahead of tempXpHolder from being pulled back.
        if (currentLevelXpCount < tempXpHolder)
            currentLevelXpCount = std::min(currentLevelXpCount + kPointsPerFrame, tempXpHolder);
        if (currentLevelXpCount >= threshold())
            fill_bar();
        SetXpSlider();
    }
}

// The bar marks itself full even when no card can come: it then stays full for the run.
void XpManager::fill_bar()
{
    // Cuts off any overshoot, so the label reads 100/100 and not 101/100.
    currentLevelXpCount = threshold();
    if (UpgradeCardsHandler::instance)
        UpgradeCardsHandler::instance->ActiveUpgradePanel();
    else
        platform::report_fault(*this, "upgradePanelOpen",
                               "a full bar found no UpgradeCardsHandler");
    upgradePanelOpen = true;
}

void XpManager::UpdateXPOnKill(int killXP)
{
    // Points earned while the bar is full are still added here, but ResetSlider clears them.
    tempXpHolder += killXP;
}

void XpManager::ResetSlider()
{
    upgradePanelOpen = false;
    if (SlowMotionManager::instance)
        SlowMotionManager::instance->ResumeGame();
    tempXpHolder = 0;
    // The level must rise before SetXpSlider, which reads the threshold and the shown level from
    // it.
    ++currentLevel;
    currentLevelXpCount = 0;
    SetXpSlider();
}

void XpManager::UpdateXp(int xpCount)
{
    // Experience given while the bar is full is dropped.
    if (upgradePanelOpen)
        return;
    currentLevelXpCount += xpCount;
    if (currentLevelXpCount >= threshold())
        fill_bar();
    SetXpSlider();
}

void XpManager::SetXpSlider()
{
    // At level 0 with 30 of 120 points, the fill is 0.25, the level labels read 1 and the count
    // reads 30/120.
    const int full = threshold();
    if (sliderImage)
        sliderImage->set_fill_amount(static_cast<float>(currentLevelXpCount) /
                                     static_cast<float>(full));
    const std::string level = platform::format_int(currentLevel + 1);
    set_text(levelText, level);
    set_text(levelTextBatch, level);
    record_xp_level(currentLevel + 1);
    set_text(xpCount, platform::format_int(currentLevelXpCount) + "/" + platform::format_int(full));
}
} // namespace game

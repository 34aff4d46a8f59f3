// XpManager: the run's experience bar. Kills bank experience, the bar counts up towards the bar
// level's threshold at most 2 points a frame, and a full bar opens the upgrade cards; after the
// choice the bar starts over one level higher and the surplus is dropped.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <span>
#include <string>
#include <vector>

namespace platform
{
class Image;
class Text;
} // namespace platform

namespace game
{
class GameManager;

class XpManager final : public platform::Component
{
public:
    static inline platform::Ref<XpManager> instance;
    std::vector<int> xpCountByLevel; // threshold per bar level
    int currentLevel = 0;            // shown as currentLevel + 1
    int currentLevelXpCount = 0;     // on the bar
    platform::Ref<platform::Image> sliderImage;
    platform::Ref<platform::Text> levelText;
    platform::Ref<platform::Text> levelTextBatch;
    platform::Ref<platform::Text> xpCount;
    int tempXpHolder = 0; // earned during this bar level; the bar counts up to it
    int extraXPHolder = 0;
    platform::Ref<GameManager> gameManager;
    bool upgradePanelOpen = false; // full, waiting for a card: no counting

    void UpdateXPOnKill(int killXP);
    void ResetSlider();
    void UpdateXp(int xpCount);
    void SetXpSlider();

    void check_load(platform::RuleFaults& faults) const;

private:
    void awake() override;
    void start() override;
    platform::Routine count_up();
    int threshold() const;
    void fill_bar();
};
} // namespace game

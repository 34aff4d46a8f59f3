/*
 * Swaps two hint objects as the pointer goes down and up, and removes its own object once the
 * experience level is above 1.
 */
#include "flow/tutorial_manager.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "progression/xp_manager.h"

namespace game
{
GW_COMPONENT(TutorialManager)
{
    GW_FIELD(HoldToFire).required();
    GW_FIELD(UnholdToFL).required();
    GW_FIELD(tutorialCount);
    GW_FIELD(xpManager);
}

void TutorialManager::start()
{
    xpManager = XpManager::instance;
}

void TutorialManager::update()
{
    const platform::Input& input = world().input();
    if (input.pointer_down())
    {
        if (UnholdToFL)
            UnholdToFL->set_active(true);
        if (HoldToFire)
            HoldToFire->set_active(false);
    }
    if (input.pointer_up())
    {
        // Handled after the press, so a press and lift within one frame leave the hold-to-fire
        // hint showing.
        if (HoldToFire)
            HoldToFire->set_active(true);
        if (UnholdToFL)
            UnholdToFL->set_active(false);
    }
    if (xpManager && xpManager->currentLevel > 1)
        world().destroy(object());
}
} // namespace game

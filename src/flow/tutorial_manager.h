// TutorialManager: the first-run touch hints. A press shows the release-for-FL-power hint, a lift
// the hold-to-fire one; once the experience bar has passed its first level the hints go for good.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game
{
class XpManager;

class TutorialManager final : public platform::Component
{
public:
    platform::Ref<platform::Object> HoldToFire;
    platform::Ref<platform::Object> UnholdToFL;
    int tutorialCount = 0;
    platform::Ref<XpManager> xpManager;

private:
    void start() override;
    void update() override;
};
} // namespace game

// XpManager: the experience bar of the run. The bar, its levels and the upgrade-card pause are not
// built yet: the experience paid for kills is added up and noted.
#pragma once

#include "damage/stub_calls.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace game
{
class XpManager final : public platform::Component
{
public:
    static inline platform::Ref<XpManager> instance;

    void UpdateXPOnKill(int amount);

    int xp_received = 0; // the sum of every amount paid in this scene
    StubCalls received;

private:
    void awake() override;
};
} // namespace game

// HumanCrowdHandler: the gunmen on foot of a scene. It makes one humanoid at each creation point
// before the first frame and sends humanoid i to target point i. They are not part of any wave.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

#include <span>
#include <string>
#include <vector>

namespace game
{
class HumoidEnemyHandler;

class HumanCrowdHandler final : public platform::Component
{
public:
    std::vector<platform::Ref<platform::Object>> humoindInitCrowdPoints;
    std::vector<platform::Ref<platform::Object>> humoindCrowdTargetPoints; // one per humanoid
    platform::Ref<platform::Object> humoidEnemy; // template; its root has a HumoidEnemyHandler
    std::vector<platform::Ref<HumoidEnemyHandler>> humoidEnemyHandlers; // in creation order

    void SetEnemyPositions();

    void check_load(platform::RuleFaults& faults) const;

private:
    void start() override;
};
} // namespace game

// MultipleEnemyShootHandler: on a unit's root, the one link through which all its gunmen read the
// unit's difficulty and whether it has been destroyed.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game
{
class EnemyModuleHandler;

class MultipleEnemyShootHandler final : public platform::Component
{
public:
    platform::Ref<EnemyModuleHandler> enemyModule;

private:
    void awake() override;
};
} // namespace game

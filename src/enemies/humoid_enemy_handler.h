// HumoidEnemyHandler: a gunman on foot who walks, level, towards the point his crowd gave him and
// keeps stepping across it once there.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform
{
class Rigidbody;
}

namespace game
{
class HumoidEnemyHandler final : public platform::Component
{
public:
    platform::Ref<platform::Object> targetPoint;
    platform::Ref<platform::Rigidbody> enemyRb;
    float moveSpeed = 0; // units per second

private:
    void fixed_update() override;
};
} // namespace game

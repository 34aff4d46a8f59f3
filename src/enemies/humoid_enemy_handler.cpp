#include "enemies/humoid_enemy_handler.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/rigidbody.h"

namespace game
{
GW_COMPONENT(HumoidEnemyHandler)
{
    GW_FIELD(targetPoint);
    GW_FIELD(enemyRb).required();
    GW_FIELD(moveSpeed).min(0.0f);
}

void HumoidEnemyHandler::fixed_update()
{
    if (!targetPoint || !enemyRb)
        return;
    // Only the horizontal offset counts: a point up a kerb or down a verge is walked to level.
    const platform::vec3 body = enemyRb->transform().position();
    platform::vec3 goal = targetPoint->transform().position();
    goal.y = body.y;
    const platform::vec3 offset = goal - body;
    const float length = glm::length(offset);
    const platform::vec3 direction = length <= 0.00001f ? platform::vec3(0) : offset / length;
    enemyRb->move_position(body + direction * moveSpeed * world().time().delta_time());
}
} // namespace game

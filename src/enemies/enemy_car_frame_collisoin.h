// EnemyCarFrameCollisoin: on an enemy car's frame collider. A touch of the player's shield ends the
// car's side attack and shows a crash effect where they met; the damage of rams is dealt elsewhere.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game
{
class CarAnimationMovement;

class EnemyCarFrameCollisoin final : public platform::Component
{
public:
    platform::Ref<CarAnimationMovement> carAnimationMovement;

private:
    void start() override;
    void on_collision_enter(const platform::Collision& collision) override;
};
} // namespace game

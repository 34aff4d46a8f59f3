// BombMovement: a lobbed bomb. Thrown at a random enemy, it flies a one-second parabola that rises
// half the throw's length above the straight line, then falls under gravity; its first contact
// sets it off (a sticky bomb rides along with what it hit for two seconds first).
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "player/auto_shoot_weapon_controller.h"

namespace platform
{
class Rigidbody;
}

namespace game
{
class BombMovement final : public platform::Component
{
public:
    using AutoShootWeapons = AutoShootWeaponController::AutoShootWeapons;

    platform::Ref<platform::Rigidbody> rb;
    platform::Ref<platform::Object> explosionCollisionObj; // the inactive blast child
    AutoShootWeapons bombType = AutoShootWeapons::simpleBomb;
    bool canBombMove = false;
    platform::vec3 startPos{0, 0, 0};
    platform::vec3 targetPos{0, 0, 0};
    float time = 0; // flight parameter, 0 to 1
    float height = 0;
    bool isDestroyed = false;

    platform::vec3 position_at(float t) const; // the flight's point at parameter t

private:
    void start() override;
    void fixed_update() override;
    void on_collision_enter(const platform::Collision& collision) override;
    platform::Routine detonate(platform::Ref<platform::Object> hit);
    void set_off();
};
} // namespace game

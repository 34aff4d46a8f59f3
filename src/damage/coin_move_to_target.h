// CoinMoveToTarget: a coin pops up with a random kick, tumbles for half a second to a second, then
// homes in on the coin counter and pays once on arrival.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace platform
{
class Rigidbody;
}

namespace game
{
class CoinMoveToTarget final : public platform::Component
{
public:
    platform::Ref<platform::Object> targetTransform; // the coin counter
    float timer = 0.01f; // homing progress, and the share of the gap covered per frame
    platform::Ref<platform::Rigidbody> rb;
    float delayTimeToMove = 1; // seconds of pop-up; drawn anew when the coin appears

    static constexpr int kCoinValue = 20;
    static constexpr float kArrivalDistance = 0.5f;

    bool paid() const { return paid_; }

private:
    void on_enable() override;
    platform::Routine home();
    void pay();

    platform::RoutineHandle homing_;
    bool paid_ = false;
};
} // namespace game

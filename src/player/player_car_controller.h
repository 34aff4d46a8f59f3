// PlayerCarController: the player car's manoeuvres (dodge, bash). They come with the car attacks;
// until then the requests are counted.
#pragma once

#include "damage/stub_calls.h"
#include "platform/core/component.h"

namespace game
{
class PlayerCarController final : public platform::Component
{
public:
    void DodgeAttack();
    void BashAttack();

    int dodges = 0;
    int bashes = 0;
    StubCalls received;
};
} // namespace game

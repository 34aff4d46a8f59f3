// CarPartsDamageHandler: a self-contained car piece with its own health. Its launch and
// spin come with the car part damage; until then the hits are noted.
#pragma once

#include "damage/stub_calls.h"
#include "platform/core/component.h"

namespace game
{
class CarPartsDamageHandler final : public platform::Component
{
public:
    float health = 100;

    void DamagePart(int damage);

    StubCalls received;
};
} // namespace game

// BikePartsDamageHandler: a self-contained bike piece with its own health. Its launch and
// spin come with the bike part damage; until then the hits are noted.
#pragma once

#include "damage/stub_calls.h"
#include "platform/core/component.h"

namespace game
{
class BikePartsDamageHandler final : public platform::Component
{
public:
    float health = 100;

    void DamagePart(int damage);

    StubCalls received;
};
} // namespace game

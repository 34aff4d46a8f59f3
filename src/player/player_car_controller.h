// PlayerCarController: the player car's manoeuvres (dodge, bash). They come with the car attacks;
// until then the requests are counted. The health bar of the camera view is already shown.
#pragma once

#include "damage/stub_calls.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace game
{
class PlayerCarController final : public platform::Component
{
public:
    std::vector<platform::Ref<platform::Object>> allViewHealthBars; // by camera view index

    void DodgeAttack();
    void ActiveViewHealthBar(int index);
    void BashAttack();

    int dodges = 0;
    int bashes = 0;
    StubCalls received;
};
} // namespace game

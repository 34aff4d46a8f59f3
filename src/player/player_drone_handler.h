// PlayerDroneHandler: the drones around the player's car. They come with the drones; until then
// the requests are counted.
#pragma once

#include "damage/stub_calls.h"
#include "platform/core/component.h"

namespace game
{
class PlayerDroneHandler final : public platform::Component
{
public:
    int droneCount = 0; // drones asked for so far

    void GenerateDrones(int count);

    StubCalls received;
};
} // namespace game

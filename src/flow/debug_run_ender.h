// DebugRunEnder: a developer's key that ends the run through the game controller's GameOver, as
// the player's car being destroyed does.
#pragma once

#include "platform/core/component.h"

#include <string>

namespace game
{
class DebugRunEnder final : public platform::Component
{
public:
    std::string key = "F8"; // a key name as the input reports it

private:
    void update() override;
};
} // namespace game

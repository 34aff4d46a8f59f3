// Calls into parts of the game by their registered names, for the few places that reach a part
// built elsewhere (the player's weapon control, the car controller) without including it.
#pragma once

#include "platform/core/registry.h"

#include <initializer_list>
#include <string_view>

namespace platform
{
class World;
}

namespace game
{
// Calls `operation` on the first active component of type `type`. False, and nothing happens,
// when the type or its operation is not part of this build yet or no active object carries it;
// arguments that do not fit are reported as a fault.
bool call_on_first(platform::World& world, std::string_view type, std::string_view operation,
                   std::initializer_list<platform::Value> args);
} // namespace game

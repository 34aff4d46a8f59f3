// Calls that reach rooms of the game not built yet (ragdolls, effects, the wave spawner...): the
// receiving component counts them and keeps the latest, and the log says so the first time each
// kind of call arrives, so that nothing is dropped unseen while those rooms are missing.
#pragma once

#include <string>
#include <string_view>

namespace platform
{
class Component;
}

namespace game
{
struct StubCalls
{
    int calls = 0;
    std::string last; // "Operation(arguments)" of the latest call
};

void note_stub_call(const platform::Component& receiver, StubCalls& record, std::string_view op,
                    std::string args = {});
std::string describe_vec(float x, float y, float z);
} // namespace game

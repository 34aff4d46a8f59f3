// The input-script file as pure functions: its JSON read and checked whole, with a message naming
// the step and field of the first fault. The runner applies what it returns; the fuzzer drives it.
#pragma once

#include "platform/data/settings_format.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
struct ScriptStep
{
    enum class Action
    {
        Pointer,
        Click,
        Call,
        Inspect,
        Watch,
        Key,
        Quit
    };
    bool by_frame = true;
    std::uint64_t frame = 0;
    double time = 0;
    Action action = Action::Quit;
    // Pointer: "down", "move" or "up"; click: the object; call, inspect, watch: "Component.name";
    // key: the key's name.
    std::string text;
    std::string object; // call, inspect, watch: empty for the first match
    bool has_point = false;
    float x = 0, y = 0;
    bool down = true;   // key
    nlohmann::json arg; // call: null, a value, or a list of values (a 3-vector a list)
};

struct ScriptFile
{
    SettingValues settings;
    std::vector<ScriptStep> steps;
};

// Says whether a key name is one the game knows, and gives its spelling (null: any name).
using KeyNameCheck = std::function<bool(std::string& name)>;

// False with a message "<label>: ..." naming the fault; `out` is then unspecified.
bool parse_script(std::string_view text, const std::string& label, const KeyNameCheck& key_name,
                  ScriptFile& out, std::string& error);
} // namespace platform

// Limits the game declares for its settings keys. The store applies them to what it reads from
// disk, so a file holding a value the game cannot use is damaged like one that does not parse.
#pragma once

#include "platform/data/settings_format.h"

#include <span>
#include <string>
#include <string_view>

namespace platform
{
enum class SettingType
{
    Int,
    Float,
    Text
};

struct SettingRule
{
    std::string_view key;
    SettingType type = SettingType::Int;
    double min = 0, max = 0; // inclusive; a float must also be finite; unused for texts
};

// Adds rules (at registration, before any store reads); a later rule for the same key replaces the
// earlier.
bool declare_setting_rules(std::span<const SettingRule> rules);
// What the first broken rule is ("int.volume is 7, outside 0..1"), or "" when all hold. Keys
// without a rule may hold anything.
std::string setting_rule_fault(const SettingValues& values);
} // namespace platform

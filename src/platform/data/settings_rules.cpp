/*
 * Checks a set of settings values against limits declared earlier. Declared rules collect in one
 * process-wide table keyed by setting name, and the check walks the values, looks up each key
 * there and reports the first one whose type or range does not fit.
 */
#include "platform/data/settings_rules.h"

#include "platform/core/format.h"

#include <cmath>
#include <map>

namespace platform
{
namespace
{
std::map<std::string, SettingRule, std::less<>>& rules()
{
    // Built on first use, so rules may be declared even while other files' statics are still being
    // initialised.
    static std::map<std::string, SettingRule, std::less<>> table;
    return table;
}

const char* type_name(SettingType type)
{
    switch (type)
    {
    case SettingType::Int:
        return "an integer";
    case SettingType::Float:
        return "a float";
    case SettingType::Text:
        return "a text";
    }
    return "?";
}

SettingType type_of(const SettingValue& value)
{
    // Works only while SettingType lists its members in the order of SettingValue's alternatives:
    // index 1 is float and Float is 1.
    return static_cast<SettingType>(value.index());
}

std::string number_text(double x, SettingType type)
{
    if (std::isnan(x))
        return "nan";
    // Integer limits are stored as doubles; the cast prints them as 0..1 without decimals.
    if (type == SettingType::Int)
        return std::to_string(static_cast<long long>(x));
    return format_general(static_cast<float>(x));
}
} // namespace

bool declare_setting_rules(std::span<const SettingRule> added)
{
    for (const SettingRule& rule : added)
        rules().insert_or_assign(std::string(rule.key), rule);
    return true;
}

std::string setting_rule_fault(const SettingValues& values)
{
    for (const auto& [key, value] : values)
    {
        auto it = rules().find(key);
        if (it == rules().end())
            continue;
        const SettingRule& rule = it->second;
        // The type is compared before the range, so a float under an integer rule fails even when
        // its number would fit.
        if (type_of(value) != rule.type)
            return "\"" + key + "\" is not " + type_name(rule.type);
        double x = 0;
        if (const auto* i = std::get_if<std::int32_t>(&value))
            x = *i;
        else if (const auto* f = std::get_if<float>(&value))
            x = *f;
        else
            continue;
        // Written so that NaN fails too.
        if (!(x >= rule.min && x <= rule.max))
            return "\"" + key + "\" is " + number_text(x, rule.type) + ", outside " +
                   number_text(rule.min, rule.type) + ".." + number_text(rule.max, rule.type);
    }
    return "";
}
} // namespace platform

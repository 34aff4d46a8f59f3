/*
 * Turns a map of settings into JSON text and back. The text has one section per value type, and a
 * key's section tells the reader which type to restore. Writing goes through setting_json, which
 * picks the form by the type held. Reading checks each section and entry, and one fault refuses
 * the whole text. Floats JSON has no number for are written as the texts "nan", "inf" and "-inf",
 * which the reader accepts in the float section.
 */
#include "platform/data/settings_format.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace platform
{
using nlohmann::json;

// The shortest decimal, so the file shows 0.1 and not 0.10000000149011612; the exact double is
// the fallback when that would not round-trip.
json settings_float_json(float value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating NUL, so the text is copied into a string for strtod. For 0.1f
    // it is "0.1", whose double narrows to the same float and is returned.
    double shortest = std::strtod(std::string(text, end).c_str(), nullptr);
    if (ec == std::errc() && static_cast<float>(shortest) == value)
        return shortest;
    return static_cast<double>(value);
}

namespace
{
bool float_from_json(const json& j, float& out)
{
    if (j.is_number())
    {
        // The shortest text of the largest float reads as a double just above it: values up to
        // half a step past the largest float round to it, only beyond that would one be infinite.
        constexpr double largest = std::numeric_limits<float>::max();
        // Neighbouring floats at the top of the range are 2^104 apart, so half a step is 2^103.
        // 3.4028235e38 lies within it and becomes the largest float; 3.5e38 is refused.
        const double limit = largest + std::ldexp(1.0, 103);
        double d = j.get<double>();
        if (!(std::fabs(d) < limit))
            return false;
        out = std::fabs(d) > largest ? static_cast<float>(std::copysign(largest, d))
                                     : static_cast<float>(d);
        return true;
    }
    if (!j.is_string())
        return false;
    const auto& s = j.get_ref<const std::string&>();
    if (s == "nan")
        out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "inf")
        out = std::numeric_limits<float>::infinity();
    else if (s == "-inf")
        out = -std::numeric_limits<float>::infinity();
    else
        return false;
    return true;
}

std::string key_text(std::string_view key)
{
    // Dumping the key as JSON adds the quotes and escapes control characters, so an odd key stays
    // readable in a message.
    return json(std::string(key)).dump();
}
} // namespace

json setting_json(const SettingValue& value)
{
    if (const auto* i = std::get_if<std::int32_t>(&value))
        return *i;
    if (const auto* f = std::get_if<float>(&value))
        return settings_float_json(*f);
    return std::get<std::string>(value);
}

std::string format_settings(const SettingValues& values)
{
    constexpr const char* sections[] = {"int", "float", "text"}; // by SettingValue's index
    // All three sections are created up front, so an empty map still gives a complete file.
    json file = {{"int", json::object()}, {"float", json::object()}, {"text", json::object()}};
    for (const auto& [key, value] : values)
        file[sections[value.index()]][key] = setting_json(value);
    // Invalid UTF-8 in a text is replaced rather than refused: the store must always save.
    return file.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// All or nothing: on a fault, out is emptied, even of entries already read, and error says why. A
// missing section is no fault, so "{}" gives an empty map.
bool parse_settings(std::string_view text, SettingValues& out, std::string& error)
{
    out.clear();
    // The false turns exceptions off; a syntax fault gives a discarded value instead.
    json file = json::parse(text, nullptr, false);
    auto fail = [&](std::string message) {
        out.clear();
        error = std::move(message);
        return false;
    };
    if (file.is_discarded())
        return fail("not valid JSON");
    if (!file.is_object())
        return fail("the top level is not an object");
    for (const auto& [section, entries] : file.items())
    {
        if (section != "int" && section != "float" && section != "text")
            return fail("unknown section " + key_text(section));
        if (!entries.is_object())
            return fail("section " + key_text(section) + " is not an object");
        for (const auto& [key, value] : entries.items())
        {
            SettingValue parsed;
            if (section == "int")
            {
                // 1.0 is refused here because it is not stored as an integer, while the float
                // section accepts a plain 1.
                if (!value.is_number_integer())
                    return fail("int." + key_text(key) + " is not an integer");
                // Unsigned first: a huge positive number must not wrap into range.
                if (value.is_number_unsigned()
                        ? value.get<std::uint64_t>() >
                              static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                        : (value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                           value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()))
                    return fail("int." + key_text(key) + " is outside the 32-bit range");
                // The checks above make the narrowing exact. Read as signed at once,
                // 18446744073709551615 would have become -1 and passed.
                parsed = static_cast<std::int32_t>(value.get<std::int64_t>());
            }
            else if (section == "float")
            {
                float f = 0.0f;
                if (!float_from_json(value, f))
                    return fail("float." + key_text(key) + " is not a 32-bit float");
                parsed = f;
            }
            else
            {
                if (!value.is_string())
                    return fail("text." + key_text(key) + " is not a string");
                parsed = value.get<std::string>();
            }
            // The sections share one set of keys in out, so a name used under both "int" and
            // "text" is refused.
            if (!out.emplace(key, std::move(parsed)).second)
                return fail(key_text(key) + " appears in two sections");
        }
    }
    return true;
}

} // namespace platform

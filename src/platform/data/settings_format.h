// The settings file format as pure functions (the store uses them; the fuzzer drives the parser).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace platform
{
using SettingValue = std::variant<std::int32_t, float, std::string>;
using SettingValues = std::map<std::string, SettingValue, std::less<>>;

// The file's name inside the folder.
inline constexpr std::string_view settings_file_name = "settings.json";
// Larger files are not settings files; the game's own store is a few hundred bytes.
inline constexpr std::size_t settings_max_file_size = 1 << 20;

// One JSON object of three sections:
// {"int": {"coinCount": 12}, "float": {"BestTime": 61.5}, "text": {"AiName": "Rex"}}
// Non-finite floats are written as the strings "nan", "inf" and "-inf".
std::string format_settings(const SettingValues& values);
// False with a message naming what is wrong; `out` is then left empty.
bool parse_settings(std::string_view text, SettingValues& out, std::string& error);

// The float as the shortest decimal that reads back to it (or "nan", "inf", "-inf").
nlohmann::json settings_float_json(float value);
// A value as the file and the report show it.
nlohmann::json setting_json(const SettingValue& value);
} // namespace platform

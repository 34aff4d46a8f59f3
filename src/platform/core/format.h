// The composite number formats the game's texts use.
#pragma once

#include <string>

namespace platform
{
std::string format_two_digits(int v); // "{0:00}": 5 -> "05", -5 -> "-05"
std::string format_minutes_seconds(
    float secs);                     // "{0:00}:{1:00}", whole minutes and seconds, truncated
std::string format_fps(float fps);   // "({0:0.} fps)", rounded half away from zero
std::string format_int(int v);       // decimal
std::string format_general(float v); // general format of a 32-bit float: 60, -10, 12.5
} // namespace platform

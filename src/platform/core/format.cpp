/*
 * Turns numbers into the short texts the game shows, through snprintf patterns with the cases
 * those patterns write differently handled first.
 */
#include "platform/core/format.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace platform
{
std::string format_two_digits(int v)
{
    char buf[16];
    // The sign is written apart because "%02d" counts it in the width: -5 would give "-5", not
    // "-05".
    std::snprintf(buf, sizeof buf, v < 0 ? "-%02d" : "%02d", v < 0 ? -v : v);
    return buf;
}

std::string format_minutes_seconds(float secs)
{
    // Both casts cut the fraction: 125.9 gives 2 and 5, so "02:05".
    int minutes = static_cast<int>(secs / 60.0f);
    int seconds = static_cast<int>(std::fmod(secs, 60.0f));
    return format_two_digits(minutes) + ":" + format_two_digits(seconds);
}

std::string format_fps(float fps)
{
    double r = std::round(static_cast<double>(fps)); // half away from zero
    char buf[32];
    // Rounding -0.3 gives negative zero, which would print as "-0".
    std::snprintf(buf, sizeof buf, "(%.0f fps)", r == 0 ? 0.0 : r);
    return buf;
}

std::string format_int(int v)
{
    return std::to_string(v);
}

std::string format_general(float v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v));
    return buf; // %G already writes large and tiny values as 1E+07, as the game's format does
}
} // namespace platform

// Any text into the settings-file parser: no crash, a message on rejection, and what it accepts
// formats to a file that parses back to the same text.
#include "platform/data/settings_format.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > platform::settings_max_file_size)
        return 0; // the store never hands the parser more
    platform::SettingValues values;
    std::string error;
    if (!platform::parse_settings(std::string_view(reinterpret_cast<const char*>(data), size),
                                  values, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    std::string text = platform::format_settings(values);
    platform::SettingValues again;
    if (!platform::parse_settings(text, again, error) || platform::format_settings(again) != text)
        std::abort();
    return 0;
}

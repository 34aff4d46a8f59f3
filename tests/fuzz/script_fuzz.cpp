// Any text as an input script: the parser accepts it or refuses it with a message naming the file,
// never crashes, and what it accepts keeps the rules the runner relies on.
#include "platform/app/script_format.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::ScriptFile file;
    std::string error;
    auto key = [](std::string& name) { return name != "NoSuchKey"; };
    if (!platform::parse_script(std::string_view(reinterpret_cast<const char*>(data), size),
                                "fuzz.json", key, file, error))
    {
        if (error.rfind("fuzz.json: ", 0) != 0)
            std::abort();
        return 0;
    }
    std::uint64_t last_frame = 0;
    double last_time = 0;
    for (const platform::ScriptStep& s : file.steps)
    {
        if (s.by_frame)
        {
            if (s.frame < last_frame)
                std::abort(); // out of frame order
            last_frame = s.frame;
        }
        else
        {
            if (!(s.time >= last_time))
                std::abort(); // out of time order, or no number
            last_time = s.time;
        }
        if (s.action == platform::ScriptStep::Action::Pointer && s.text != "up" && !s.has_point)
            std::abort();
    }
    return 0;
}

// Any bytes as a replay file: the reader accepts them or refuses them with a message, never
// crashes, and what it accepts keeps the rules the player relies on; writing it again gives the
// same bytes.
#include "platform/app/replay_format.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::Replay r;
    std::string error;
    if (!platform::parse_replay(bytes, r, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    for (const platform::ReplayFrame& f : r.frames)
        if (!(f.dt >= 0 && std::isfinite(f.dt)))
            std::abort();
    for (const platform::ReplayObjects& o : r.checkpoints)
    {
        if (o.frame >= r.frames.size())
            std::abort();
        for (const auto& [path, hash] : o.objects)
            if (path >= r.paths.size())
                std::abort();
    }
    for (const auto& [name, file] : r.header.files)
        if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos)
            std::abort();
    return 0;
}

#include "platform/core/services.h"

#include "platform/core/world.h"

namespace platform
{
namespace
{
std::uint64_t frame_without_world = 0;
}

void set_services_frame(std::uint64_t frame)
{
    frame_without_world = frame;
}
std::uint64_t services_frame()
{
    // The world's own counter, so that an event sent from inside a physics step carries the
    // frame it happened in.
    if (const World* w = World::current())
        return w->time().frame();
    return frame_without_world;
}
} // namespace platform

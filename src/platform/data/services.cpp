/*
 * Keeps one frame number for the whole process, set and read through functions.
 */
#include "platform/data/services.h"

namespace platform
{
namespace
{
std::uint64_t frame_now = 0;
}

void set_services_frame(std::uint64_t frame)
{
    frame_now = frame;
}
std::uint64_t services_frame()
{
    return frame_now;
}
} // namespace platform

// The frame number the platform services stamp on what they record: the running world's frame.
#pragma once

#include <cstdint>

namespace platform
{
// Without a world (unit tests of the services alone) the frame is the one set here.
void set_services_frame(std::uint64_t frame);
std::uint64_t services_frame();
} // namespace platform

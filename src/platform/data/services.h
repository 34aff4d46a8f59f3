// The frame number the platform services stamp on what they record; the app sets it each frame.
#pragma once

#include <cstdint>

namespace platform
{
void set_services_frame(std::uint64_t frame);
std::uint64_t services_frame();
} // namespace platform

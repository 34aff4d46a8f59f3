// Registers the component and record types of every engine room.
#pragma once

namespace platform
{
void register_platform_types();
}

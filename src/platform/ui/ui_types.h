// Registers the component and record types of the interface room.
#pragma once

namespace platform
{
void register_ui_types();
}

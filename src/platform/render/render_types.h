// Registers the component and record types of the rendering room.
#pragma once

namespace platform
{
void register_render_types();
}

// Registers the component and record types of the animation room.
#pragma once

namespace platform
{
void register_anim_types();
}

// Registers the component and record types of the physics room.
#pragma once

namespace platform
{
void register_physics_types();
}

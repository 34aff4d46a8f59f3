/*
 * Registers the physics types first, then those of the physics tests.
 */
#include "platform/physics/physics_types.h"

void register_physics_test_types();

void register_tested_types()
{
    platform::register_physics_types();
    register_physics_test_types();
}

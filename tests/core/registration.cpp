/*
 * Registers the shared test components and the lifecycle tests' own Thrower.
 */
#include "test_components.h"

void register_lifecycle_test_types();

void register_tested_types()
{
    coretest::register_test_components();
    register_lifecycle_test_types();
}

/*
 * Registers render, then UI, then interface test types through a single call.
 */
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"

void register_interface_test_types();

void register_tested_types()
{
    platform::register_render_types();
    platform::register_ui_types();
    register_interface_test_types();
}

/*
 * Registers the render and animation types, then those of the tests themselves.
 */
#include "platform/anim/anim_types.h"
#include "platform/render/render_types.h"

void register_animation_test_types();

void register_tested_types()
{
    platform::register_render_types();
    platform::register_anim_types();
    register_animation_test_types();
}

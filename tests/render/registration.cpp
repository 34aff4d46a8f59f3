#include "platform/app/platform_types.h"

void register_tested_types()
{
    platform::register_platform_types();
}

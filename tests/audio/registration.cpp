/*
 * Hooks the platform's audio types into the tests' type registration.
 */
#include "platform/audio/audio_types.h"

void register_tested_types()
{
    platform::register_audio_types();
}

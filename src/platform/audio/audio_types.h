// Registers the component and record types of the audio room.
#pragma once

namespace platform
{
void register_audio_types();
}

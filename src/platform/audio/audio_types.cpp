/*
 * One call hands the registry both AudioSource and LimiterSettings.
 */
#include "platform/audio/audio_types.h"

#include "platform/audio/audio_source.h"
#include "platform/audio/limiter.h"
#include "platform/core/registry.h"

namespace platform
{
void register_audio_types()
{
    GW_REGISTER(AudioSource);
    GW_REGISTER(LimiterSettings);
}
} // namespace platform

#include "platform/audio/audio_output.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <cmath>
#include <string>

namespace platform
{
namespace
{
void pull(void* user, Uint8* stream, int bytes)
{
    static_cast<Mixer*>(user)->mix(reinterpret_cast<float*>(stream),
                                   bytes / static_cast<int>(2 * sizeof(float)));
}
} // namespace

AudioOutput::~AudioOutput()
{
    close_device();
}

bool AudioOutput::open_device()
{
    if (device_)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        log_warning(std::string("audio: no sound, the audio system did not start: ") +
                    SDL_GetError());
        return false;
    }
    sdl_audio_ = true;
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = pull;
    want.userdata = mixer_;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_)
    {
        log_warning(std::string("audio: no sound, the device did not open: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdl_audio_ = false;
        return false;
    }
    log_info(std::string("audio: ") + SDL_GetCurrentAudioDriver() + " device open");
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::close_device()
{
    if (device_)
        SDL_CloseAudioDevice(device_); // waits for the callback to return
    device_ = 0;
    if (sdl_audio_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdl_audio_ = false;
}

void AudioOutput::advance(double real_seconds)
{
    if (device_ || !(real_seconds > 0))
        return;
    owed_frames_ += real_seconds * kMixRate;
    while (owed_frames_ >= 1)
    {
        int n = static_cast<int>(std::min<double>(owed_frames_, kChunk));
        mixer_->mix(scratch_.data(), n);
        for (int i = 0; i < 2 * n; ++i)
            peak_ = std::max(peak_, std::fabs(scratch_[i]));
        owed_frames_ -= n;
    }
}

float AudioOutput::take_peak()
{
    float p = peak_;
    peak_ = 0;
    return p;
}
} // namespace platform

/*
 * Carries the mixer's sound to its destination on one of two paths that meet in mix_out. With a
 * device open, SDL's audio thread calls device_pull whenever it needs frames; without one, advance
 * turns elapsed time into frames and mixes or skips them on the caller's thread. While a WAV file
 * is being written, mix_out passes it each block. The audio thread reads wav_, so start_wav and
 * finish_wav swap that pointer only under the device lock and do their file work outside it.
 */
#include "platform/audio/audio_output.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace platform
{
// A canonical PCM WAV: a 44-byte header whose two sizes are filled in when the file is finished.
struct AudioOutput::WavFile
{
    std::FILE* file = nullptr;
    std::string path;
    uint32_t frames = 0;
    bool failed = false;
    bool full = false; // the format's 4 GB are reached: later frames are left out
    // The RIFF size field holds 36 plus the data bytes and must fit 32 bits: 1073741814 frames of
    // 4 bytes give 4294967292, just under the limit.
    static constexpr uint32_t max_frames = (0xffffffffu - 36) / 4;

    // Covers a start_wav that fails after opening; finish_wav closes the file itself and nulls the
    // pointer, so it is not closed twice.
    ~WavFile()
    {
        if (file)
            std::fclose(file);
    }
    // Lowest byte first whatever the host's order, as WAV requires: 0x01020304 is stored as 04 03
    // 02 01.
    void put_u32(uint32_t v, uint8_t* at)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // Runs twice: first with frames at 0, to reserve the 44 bytes and leave the position where
    // samples begin, then from finish_wav with the real count. The cap on frames keeps the
    // multiplication from overflowing.
    void write_header()
    {
        constexpr uint32_t channels = 2, bytes_per_sample = 2;
        uint8_t h[44] = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                         ' ', 16,  0,   0,   0,  1, 0,   2,   0,   0,   0,   0,   0,   0,   0,
                         0,   0,   4,   0,   16, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
        uint32_t data_bytes = frames * channels * bytes_per_sample;
        put_u32(36 + data_bytes, h + 4);
        put_u32(kMixRate, h + 24);
        put_u32(kMixRate * channels * bytes_per_sample, h + 28);
        put_u32(data_bytes, h + 40);
        failed |= std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(h, sizeof h, 1, file) != 1;
    }
    void write(const float* samples, int frame_count)
    {
        std::array<uint8_t, 4 * kChunk> pcm;
        // frames never exceeds max_frames, so this unsigned subtraction cannot wrap.
        if (max_frames - frames < static_cast<uint32_t>(frame_count))
        {
            full = true;
            frame_count = static_cast<int>(max_frames - frames);
        }
        for (int done = 0; done < frame_count;)
        {
            int n = std::min(frame_count - done, kChunk);
            for (int i = 0; i < 2 * n; ++i)
            {
                // Mixer::mix has clamped the samples to -1..1, so the product fits 16 bits: 1.0
                // gives 32767, and -1.0 gives -32767, stored as bytes 01 80.
                auto v = static_cast<int16_t>(std::lround(samples[2 * done + i] * 32767.0f));
                pcm[2 * i] = static_cast<uint8_t>(v & 0xff);
                pcm[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
            }
            failed |=
                std::fwrite(pcm.data(), 4, static_cast<size_t>(n), file) != static_cast<size_t>(n);
            frames += static_cast<uint32_t>(n);
            done += n;
        }
    }
};

void AudioOutput::device_pull(void* self, uint8_t* stream, int bytes)
{
    // SDL counts bytes and the mixer counts stereo frames of two floats: 8192 bytes are 1024
    // frames.
    static_cast<AudioOutput*>(self)->mix_out(reinterpret_cast<float*>(stream),
                                             bytes / static_cast<int>(2 * sizeof(float)));
}

void AudioOutput::mix_out(float* out, int frames)
{
    mixer_->mix(out, frames);
    if (wav_)
        wav_->write(out, frames);
}

AudioOutput::AudioOutput(Mixer& mixer) : mixer_(&mixer) {}

AudioOutput::~AudioOutput()
{
    // The device goes first, so no callback can be using wav_ or the mixer while the rest is torn
    // down.
    close_device();
    std::string ignored;
    finish_wav(ignored);
}

bool AudioOutput::start_wav(const std::string& path, std::string& error)
{
    auto wav = std::make_unique<WavFile>();
    wav->path = path;
    wav->file = std::fopen(path.c_str(), "wb");
    if (wav->file)
        wav->write_header();
    if (!wav->file || wav->failed)
    {
        error = "cannot write the audio file " + path;
        return false;
    }
    // The file is open and its header written by now, so the callback waits only for a pointer
    // move.
    if (device_)
        SDL_LockAudioDevice(device_);
    wav_ = std::move(wav);
    if (device_)
        SDL_UnlockAudioDevice(device_);
    return true;
}

bool AudioOutput::finish_wav(std::string& error)
{
    if (device_)
        SDL_LockAudioDevice(device_);
    // Once the pointer is moved out, the callback finds null and stops writing, and the header can
    // be rewritten without holding up the sound.
    std::unique_ptr<WavFile> wav = std::move(wav_);
    if (device_)
        SDL_UnlockAudioDevice(device_);
    if (!wav)
        return true;
    wav->write_header();
    wav->failed |= std::fclose(wav->file) != 0;
    if (wav->full)
        log_warning("audio: " + wav->path + " reached the 4 GB a WAV file can hold; it has the " +
                    "first " + std::to_string(wav->frames / kMixRate) + " s of sound");
    wav->file = nullptr;
    if (wav->failed)
        error = "cannot write the audio file " + wav->path;
    return !wav->failed;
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
    want.callback = device_pull;
    want.userdata = this;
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
    // SDL opens devices paused; the callback starts here, after device_ is set.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::close_device()
{
    if (device_)
        SDL_CloseAudioDevice(device_); // waits for the callback to return
    // Zero also hands the pace back to advance, which does nothing while a device is open.
    device_ = 0;
    if (sdl_audio_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdl_audio_ = false;
}

void AudioOutput::advance(double real_seconds)
{
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (device_ || !(real_seconds > 0))
        return;
    owed_frames_ += real_seconds * kMixRate;
    if (!capture_ && !wav_)
    {
        auto whole = static_cast<int64_t>(owed_frames_);
        mixer_->skip(whole);
        owed_frames_ -= static_cast<double>(whole);
        return;
    }
    while (owed_frames_ >= 1)
    {
        // With 1300.5 frames owed, the rounds mix 512, 512 and 276, and 0.5 waits for the next
        // call.
        int n = static_cast<int>(std::min<double>(owed_frames_, kChunk));
        mix_out(scratch_.data(), n);
        for (int i = 0; i < 2 * n; ++i)
            peak_ = std::max(peak_, std::fabs(scratch_[i]));
        owed_frames_ -= n;
    }
}

float AudioOutput::take_peak()
{
    // The device callback never touches peak_, so reading and resetting it takes no lock.
    float p = peak_;
    peak_ = 0;
    return p;
}
} // namespace platform

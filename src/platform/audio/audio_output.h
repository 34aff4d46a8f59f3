// Where the mix goes: the SDL audio device, pulling from the mixer on its own thread, or a
// headless sink that mixes the same frames at the game's pace and throws them away. A device
// that cannot open leaves the output headless: the game goes on silent.
#pragma once

#include "platform/audio/mixer.h"

#include <array>
#include <cstdint>

namespace platform
{
class AudioOutput
{
public:
    explicit AudioOutput(Mixer& mixer) : mixer_(&mixer) {}
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default device (SDL_AUDIODRIVER picks the driver). On failure logs a warning
    // and returns false; the output stays headless.
    bool open_device();
    void close_device();
    bool has_device() const { return device_ != 0; }

    // Headless only: mixes the frames of `real_seconds` (fractions carried over). Nothing with a
    // device, whose thread keeps the pace itself.
    void advance(double real_seconds);
    // Headless only: the largest |sample| mixed since the last call.
    float take_peak();

private:
    static constexpr int kChunk = 512; // frames per mix call

    Mixer* mixer_;
    uint32_t device_ = 0;
    bool sdl_audio_ = false; // we started SDL's audio subsystem
    double owed_frames_ = 0;
    float peak_ = 0;
    std::array<float, 2 * kChunk> scratch_{};
};
} // namespace platform

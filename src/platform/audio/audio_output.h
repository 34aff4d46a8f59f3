// Where the mix goes: the SDL audio device, pulling from the mixer on its own thread, or headless,
// where the voices move on at the game's pace and samples are mixed only for someone who asked
// (a WAV file of the mix, a level meter). A device that cannot open leaves the output headless:
// the game goes on silent.
#pragma once

#include "platform/audio/mixer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace platform
{
class AudioOutput
{
public:
    explicit AudioOutput(Mixer& mixer);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default device (SDL_AUDIODRIVER picks the driver). On failure logs a warning
    // and returns false; the output stays headless.
    bool open_device();
    void close_device();
    bool has_device() const { return device_ != 0; }

    // Headless only: moves the voices on by `real_seconds` (fractions carried over), mixing them
    // when captured or written. Nothing with a device, whose thread keeps the pace itself.
    void advance(double real_seconds);
    // Headless: mix the samples (for take_peak) instead of only moving the voices on.
    void set_capture(bool capture) { capture_ = capture; }
    // Headless and captured: the largest |sample| mixed since the last call.
    float take_peak();

    // From now on also writes the mix (headless, or what the device plays) to a 16-bit stereo
    // WAV file at kMixRate. False, with `error` naming the file, when it cannot be created.
    bool start_wav(const std::string& path, std::string& error);
    // Completes the file's header and closes it; false when any write to it failed.
    bool finish_wav(std::string& error);

private:
    struct WavFile;
    static constexpr int kChunk = 512; // frames per mix call
    static void device_pull(void* self, uint8_t* stream, int bytes);
    void mix_out(float* out, int frames);

    Mixer* mixer_;
    bool capture_ = false;
    std::unique_ptr<WavFile> wav_;
    uint32_t device_ = 0;
    bool sdl_audio_ = false; // we started SDL's audio subsystem
    double owed_frames_ = 0;
    float peak_ = 0;
    std::array<float, 2 * kChunk> scratch_{};
};
} // namespace platform

// The master bus limiter: keeps the summed mix under a ceiling without clipping it. It looks a
// few milliseconds ahead (the attack), so the gain is already down when a peak arrives, and
// lets it back up slowly (the release), so a burst of shots ducks the mix instead of distorting
// it. Below the ceiling the mix passes through unchanged, only delayed by the look-ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform
{
// The project's audio settings ("audio_limiter" in project.json).
struct LimiterSettings
{
    using gw_record_tag = void;
    float threshold = 0.9f; // of full scale: no sample of the mix goes above it
    float attack_ms = 2;    // look-ahead; also the mix's added delay
    float release_ms = 150; // time constant of the return to full gain after a peak
};

class Limiter
{
public:
    // Sets the ceiling and times and clears what it holds; takes its buffers from the heap, so
    // call it on set-up, not while a device mixes.
    void configure(const LimiterSettings& settings, int rate);
    bool on() const { return look_ > 0; }
    // Stereo frames (2 floats each), limited in place.
    void process(float* frames, int count);
    size_t latency() const { return look_ > 0 ? look_ - 1 : 0; } // frames

private:
    float ceiling_ = 1;
    float release_ = 0; // share of the remaining gain reduction kept per frame
    size_t look_ = 0;   // frames of look-ahead (0: off)
    float env_ = 1;     // the gain each frame needs, released toward 1
    // The smallest env over the look-ahead window, kept as an ascending run of (frame, env).
    struct Held
    {
        uint64_t frame;
        float gain;
    };
    std::vector<Held> min_ring_;
    size_t min_head_ = 0, min_count_ = 0;
    // The held gain over the window, averaged: it ramps down across the look-ahead and reaches
    // each peak's gain by the time the peak leaves the delay.
    std::vector<float> box_;
    double box_sum_ = 0;
    std::vector<float> delay_; // look_ stereo frames
    uint64_t frame_ = 0;
};
} // namespace platform

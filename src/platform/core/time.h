// Game time. Scaled time drives gameplay; real time drives the few waits that ignore slow motion.
#pragma once

#include <cstdint>

namespace platform
{
class Time
{
public:
    float delta_time() const { return in_fixed_step_ ? fixed_delta_time_ : delta_time_; }
    float unscaled_delta_time() const { return unscaled_delta_time_; }
    float smooth_delta_time() const { return smooth_delta_time_; }
    float fixed_delta_time() const { return fixed_delta_time_; }
    double time() const { return time_; } // scaled seconds since start
    double realtime_since_startup() const { return realtime_; }
    float time_scale() const { return time_scale_; }
    void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; } // global; survives scenes
    int target_frame_rate() const { return target_frame_rate_; }
    void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
    uint64_t frame_count() const { return frame_count_; }
    // The frame running (the first is 0), or the last one between frames: the one counter that
    // input scripts and every record of the report use.
    uint64_t frame() const { return frame_count_ > 0 ? frame_count_ - 1 : 0; }
    bool in_fixed_step() const { return in_fixed_step_; }
    void set_fixed_delta_time(float step) { fixed_delta_time_ = step; }

private:
    friend class World;
    float delta_time_ = 0;
    float unscaled_delta_time_ = 0;
    float smooth_delta_time_ = 1.0f / 60;
    float fixed_delta_time_ = 0.02f; // seconds of scaled time; the step length never changes
    double time_ = 0;
    double realtime_ = 0;
    double fixed_accumulator_ = 0;
    float time_scale_ = 1;
    int target_frame_rate_ = -1;
    uint64_t frame_count_ = 0;
    bool in_fixed_step_ = false;
};
} // namespace platform

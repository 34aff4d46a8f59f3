// The mixer: a fixed pool of voices, each playing one clip once or in a loop, summed into stereo
// float frames. Voices belong to groups (one per sound source) whose volume scales them all, also
// the ones already playing. Safe to call from the game thread while the device thread mixes.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/limiter.h"
#include "platform/core/slot_table.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{
using VoiceId = SlotId; // none tests false; a stopped voice's id finds nothing

class Mixer
{
public:
    explicit Mixer(int max_voices = 64, int max_groups = 1024);

    // Groups. Group 0 always exists (volume 1) for voices that belong to no source.
    int create_group(float volume = 1); // -1 when every group is taken
    void release_group(int group);      // stops its voices
    void set_group_volume(int group, float volume);
    float group_volume(int group) const;
    void set_master_volume(float volume);
    float master_volume() const;
    // Silences the whole mix while the voices go on (the window is in the background).
    void set_muted(bool muted);
    bool muted() const;

    // A full pool takes over the one-shot voice that has played longest; loops are never taken.
    // Returns none for a missing or empty clip, or when no voice can be had.
    VoiceId play(const AudioClip* clip, int group, float volume_scale, bool loop);
    void stop(VoiceId voice);
    void stop_group(int group, bool loops_only = false);
    bool is_playing(VoiceId voice) const;
    bool group_playing(int group) const;
    int active_voices() const;

    // The master bus limiter, off until set (the runner sets it from the project's settings).
    void set_limiter(const LimiterSettings& settings);
    size_t latency() const; // frames the limiter delays the mix by

    // Writes `frames` stereo frames (2 floats each), overwriting out.
    void mix(float* out, int frames);
    // Moves every voice on by `frames` as mix() would, without summing a sample: the voices end
    // and loop on time where nobody listens.
    void skip(int64_t frames);

private:
    struct Voice
    {
        const AudioClip* clip = nullptr;
        int group = 0;
        float scale = 1;
        bool loop = false;
        int64_t position = 0; // frames into the clip
        uint64_t started = 0; // play order, to pick the voice to take over
    };
    // Stops every voice that `stop` says yes to.
    template <class P> void stop_if(P stop);

    mutable std::mutex mutex_;
    SlotTable<Voice> voices_;
    size_t max_voices_;
    std::vector<float> group_volume_;
    std::vector<uint8_t> group_used_;
    Limiter limiter_;
    float master_ = 1;
    bool muted_ = false;
    uint64_t play_count_ = 0;
};

// Sets the mixer's limiter from the project file's "audio_limiter" settings (their defaults when
// the file has none). False with the file and field named when they are malformed.
bool load_limiter_settings(const std::string& project_path, Mixer& mixer, std::string& error);
// The same from the project settings already read from `project_path` (null: no file).
bool load_limiter_settings(const Json& project, const std::string& project_path, Mixer& mixer,
                           std::string& error);
} // namespace platform

/*
 * Sums the playing voices into stereo frames, then runs the limiter and a final clamp. The game
 * thread starts, stops and scales voices while a device thread may be inside mix, so one mutex
 * guards the voices, groups, volumes and limiter. A voice stores its group's number rather than a
 * volume, and mix looks the volume up on each call, which is how a change reaches sounds already
 * playing. Where nobody listens, skip moves the same positions on without producing samples.
 */
#include "platform/audio/mixer.h"

#include "platform/core/registry.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace platform
{
namespace
{
// NaN reads as silence.
float unit_volume(float v)
{
    return v > 0 ? (v < 1 ? v : 1) : 0;
}
} // namespace

// Both group tables get their final size here, at least one entry for group 0, so other methods
// can check a group's range before they take the lock.
Mixer::Mixer(int max_voices, int max_groups)
    : max_voices_(static_cast<size_t>(std::max(1, max_voices))),
      group_volume_(static_cast<size_t>(std::max(1, max_groups)), 1.0f),
      group_used_(group_volume_.size(), 0)
{
    group_used_[0] = 1;
    voices_.reserve(max_voices_); // the device thread's mix never waits on a reallocation
}

// The caller must already hold mutex_, which is not recursive. It erases entries during the walk,
// as mix and skip do, so SlotTable::for_each has to keep allowing that.
template <class P> void Mixer::stop_if(P stop)
{
    voices_.for_each([&](SlotId id, Voice& v) {
        if (stop(v))
            voices_.erase(id);
    });
}

int Mixer::create_group(float volume)
{
    std::lock_guard lock(mutex_);
    // Starts at 1 because group 0 is shared and never handed out.
    for (size_t g = 1; g < group_used_.size(); ++g)
        if (!group_used_[g])
        {
            group_used_[g] = 1;
            group_volume_[g] = unit_volume(volume);
            return static_cast<int>(g);
        }
    return -1;
}

void Mixer::release_group(int group)
{
    if (group <= 0 || group >= static_cast<int>(group_used_.size()))
        return;
    // Voices end and the number is freed under one lock; otherwise a leftover voice could sound at
    // the volume of the group's next owner.
    std::lock_guard lock(mutex_);
    stop_if([&](const Voice& v) { return v.group == group; });
    group_used_[group] = 0;
}

void Mixer::set_group_volume(int group, float volume)
{
    if (group < 0 || group >= static_cast<int>(group_volume_.size()))
        return;
    std::lock_guard lock(mutex_);
    group_volume_[group] = unit_volume(volume);
}

float Mixer::group_volume(int group) const
{
    std::lock_guard lock(mutex_);
    return group >= 0 && group < static_cast<int>(group_volume_.size()) ? group_volume_[group] : 0;
}

void Mixer::set_master_volume(float volume)
{
    std::lock_guard lock(mutex_);
    master_ = unit_volume(volume);
}

float Mixer::master_volume() const
{
    std::lock_guard lock(mutex_);
    return master_;
}

void Mixer::set_muted(bool muted)
{
    std::lock_guard lock(mutex_);
    muted_ = muted;
}

bool Mixer::muted() const
{
    std::lock_guard lock(mutex_);
    return muted_;
}

VoiceId Mixer::play(const AudioClip* clip, int group, float volume_scale, bool loop)
{
    // Refusing empty clips here is what lets mix and skip rely on a length above zero.
    if (!clip || clip->frames() == 0 || group < 0 || group >= static_cast<int>(group_used_.size()))
        return {};
    std::lock_guard lock(mutex_);
    if (!group_used_[group])
        return {};
    if (voices_.size() >= max_voices_)
    {
        // With a full pool started as 3 (a loop), 5 and 8, voice 5 gives way. If only loops are
        // playing, the new sound is refused.
        SlotId oldest;
        uint64_t oldest_start = 0;
        voices_.for_each([&](SlotId id, const Voice& v) {
            if (!v.loop && (!oldest || v.started < oldest_start))
                oldest = id, oldest_start = v.started;
        });
        if (!oldest)
            return {};
        voices_.erase(oldest);
    }
    // The voice keeps the bare clip pointer, so the clip must outlive it. The scale has no upper
    // bound; a negative one becomes 0.
    return voices_.emplace(Voice{.clip = clip,
                                 .group = group,
                                 .scale = std::max(0.0f, volume_scale),
                                 .loop = loop,
                                 .started = ++play_count_});
}

void Mixer::stop(VoiceId voice)
{
    std::lock_guard lock(mutex_);
    if (voices_.find(voice))
        voices_.erase(voice);
}

void Mixer::stop_group(int group, bool loops_only)
{
    std::lock_guard lock(mutex_);
    stop_if([&](const Voice& v) { return v.group == group && (v.loop || !loops_only); });
}

bool Mixer::is_playing(VoiceId voice) const
{
    std::lock_guard lock(mutex_);
    return voices_.find(voice) != nullptr;
}

bool Mixer::group_playing(int group) const
{
    std::lock_guard lock(mutex_);
    bool playing = false;
    voices_.for_each([&](SlotId, const Voice& v) { playing = playing || v.group == group; });
    return playing;
}

int Mixer::active_voices() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

void Mixer::mix(float* out, int frames)
{
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard lock(mutex_);
    voices_.for_each([&](SlotId id, Voice& v) {
        const AudioClip& c = *v.clip;
        const float* s = c.samples.data();
        const int64_t length = c.frames();
        // Read once per call, so a volume change is heard from the next block. At zero gain the
        // summing is skipped but the position still moves, which keeps muted voices on time.
        float gain = muted_ ? 0.0f : master_ * group_volume_[v.group] * v.scale;
        int done = 0;
        while (done < frames)
        {
            // Each run ends at the block's or the clip's end, whichever is nearer. A 300-frame
            // loop at position 250 fills 512 frames with runs of 50, 300 and 162, and stops at
            // position 162.
            int64_t run = std::min<int64_t>(frames - done, length - v.position);
            float* o = out + 2 * done;
            if (gain > 0)
            {
                if (c.channels == 1)
                    for (int64_t i = 0; i < run; ++i)
                    {
                        float x = s[v.position + i] * gain;
                        o[2 * i] += x;
                        o[2 * i + 1] += x;
                    }
                else
                    for (int64_t i = 0; i < run; ++i)
                    {
                        o[2 * i] += s[2 * (v.position + i)] * gain;
                        o[2 * i + 1] += s[2 * (v.position + i) + 1] * gain;
                    }
            }
            done += static_cast<int>(run);
            v.position += run;
            if (v.position >= length)
            {
                if (!v.loop)
                {
                    voices_.erase(id);
                    // The voice is gone after the erase, so the loop must not touch v again.
                    break;
                }
                v.position = 0;
            }
        }
    });
    // The limiter works on the finished sum, and runs even with no voices so that the sound held
    // in its delay still comes out.
    limiter_.process(out, frames);
    for (int i = 0; i < 2 * frames; ++i) // without a limiter, or a ceiling at full scale
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::set_limiter(const LimiterSettings& settings)
{
    // Keeps mix out while the limiter replaces its buffers; a device mixing at that moment would
    // wait for the allocation.
    std::lock_guard lock(mutex_);
    limiter_.configure(settings, kMixRate);
}

size_t Mixer::latency() const
{
    std::lock_guard lock(mutex_);
    return limiter_.latency();
}

void Mixer::skip(int64_t frames)
{
    if (frames <= 0)
        return;
    std::lock_guard lock(mutex_);
    voices_.for_each([&](SlotId id, Voice& v) {
        const int64_t length = v.clip->frames();
        v.position += frames;
        if (v.position < length)
            return;
        // Matches mix however many times the loop wraps: position 250 plus 512 is 762, and modulo
        // 300 leaves 162.
        if (v.loop)
            v.position %= length;
        else
            voices_.erase(id);
    });
}

bool load_limiter_settings(const std::string& project_path, Mixer& mixer, std::string& error)
{
    Json project;
    return read_settings_file(project_path, project, error) &&
           load_limiter_settings(project, project_path, mixer, error);
}

bool load_limiter_settings(const Json& project, const std::string& project_path, Mixer& mixer,
                           std::string& error)
{
    LimiterSettings settings;
    // The mixer is touched only after the whole record has loaded, so a malformed file leaves the
    // previous limiter in place.
    if (!load_settings_record(project, "audio_limiter", settings, project_path, error))
        return false;
    mixer.set_limiter(settings);
    return true;
}
} // namespace platform

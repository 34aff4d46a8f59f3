#include "platform/audio/mixer.h"

#include <algorithm>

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

Mixer::Mixer(int max_voices, int max_groups)
    : voices_(static_cast<size_t>(std::max(1, max_voices))),
      group_volume_(static_cast<size_t>(std::max(1, max_groups)), 1.0f),
      group_used_(group_volume_.size(), 0)
{
    group_used_[0] = 1;
}

int Mixer::create_group(float volume)
{
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.clip && v.group == group)
            free_voice(v);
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

Mixer::Voice* Mixer::live(VoiceId id)
{
    if (!id || id.index >= voices_.size())
        return nullptr;
    Voice& v = voices_[id.index];
    return v.clip && v.generation == id.generation ? &v : nullptr;
}

const Mixer::Voice* Mixer::live(VoiceId id) const
{
    return const_cast<Mixer*>(this)->live(id);
}

VoiceId Mixer::play(const AudioClip* clip, int group, float volume_scale, bool loop)
{
    if (!clip || clip->frames() == 0 || group < 0 || group >= static_cast<int>(group_used_.size()))
        return {};
    std::lock_guard lock(mutex_);
    if (!group_used_[group])
        return {};
    Voice* slot = nullptr;
    for (Voice& v : voices_)
        if (!v.clip)
        {
            slot = &v;
            break;
        }
    if (!slot)
        for (Voice& v : voices_)
            if (!v.loop && (!slot || v.started < slot->started))
                slot = &v;
    if (!slot)
        return {};
    if (slot->clip)
        free_voice(*slot);
    slot->clip = clip;
    slot->group = group;
    slot->scale = std::max(0.0f, volume_scale);
    slot->loop = loop;
    slot->position = 0;
    slot->started = ++play_count_;
    return {static_cast<uint32_t>(slot - voices_.data()), slot->generation};
}

void Mixer::stop(VoiceId voice)
{
    std::lock_guard lock(mutex_);
    if (Voice* v = live(voice))
        free_voice(*v);
}

void Mixer::stop_group(int group, bool loops_only)
{
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.clip && v.group == group && (v.loop || !loops_only))
            free_voice(v);
}

bool Mixer::is_playing(VoiceId voice) const
{
    std::lock_guard lock(mutex_);
    return live(voice) != nullptr;
}

bool Mixer::group_playing(int group) const
{
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.clip && v.group == group; });
}

int Mixer::active_voices() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip; }));
}

void Mixer::mix(float* out, int frames)
{
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
    {
        if (!v.clip)
            continue;
        const AudioClip& c = *v.clip;
        const float* s = c.samples.data();
        const int64_t length = c.frames();
        float gain = master_ * group_volume_[v.group] * v.scale;
        int done = 0;
        while (done < frames)
        {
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
                    free_voice(v);
                    break;
                }
                v.position = 0;
            }
        }
    }
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::skip(int64_t frames)
{
    if (frames <= 0)
        return;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
    {
        if (!v.clip)
            continue;
        const int64_t length = v.clip->frames();
        v.position += frames;
        if (v.position < length)
            continue;
        if (v.loop)
            v.position %= length;
        else
            free_voice(v);
    }
}
} // namespace platform

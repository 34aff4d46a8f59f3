/*
 * Gives each sound source its own mixer group and keeps that group's volume in step with the
 * source's. The group is made at the first sound, survives disabling and is released on
 * destruction. Enabled sources are listed in AudioSystem, whose animate sends their volumes to the
 * mixer before it moves the output on, so a headless mix uses the current frame's volumes.
 */
#include "platform/audio/audio_source.h"

#include "platform/core/object.h"
#include "platform/core/registry.h"

#include <algorithm>

namespace platform
{
GW_COMPONENT(AudioSource)
{
    GW_FIELD(clip);
    GW_FIELD(volume).min(0).max(1);
    GW_FIELD(playOnAwake);
    GW_FIELD(loop);
}

bool AudioSource::ensure_group()
{
    Mixer& m = AudioSystem::of(world()).mixer();
    // A negative group_ means none yet; after a failure it stays so, and the next play tries
    // again.
    if (group_ < 0)
        group_ = m.create_group(volume);
    if (group_ < 0)
    {
        report_fault(*this, "", "too many sound sources: this one stays silent");
        return false;
    }
    m.set_group_volume(group_, volume);
    return true;
}

void AudioSource::sync_volume()
{
    if (group_ >= 0)
        AudioSystem::of(world()).mixer().set_group_volume(group_, volume);
}

void AudioSource::play()
{
    if (!ensure_group())
        return;
    Mixer& m = AudioSystem::of(world()).mixer();
    // Stops only the clip's previous voice, so one-shots in the same group sound on.
    m.stop(voice_);
    // The scale is 1 because volume already acts through the group.
    voice_ = m.play(clip.get(), group_, 1, loop);
}

void AudioSource::stop()
{
    if (group_ >= 0)
        AudioSystem::of(world()).mixer().stop_group(group_);
    voice_ = {};
}

void AudioSource::play_one_shot(AudioClipRef one_shot, float volume_scale)
{
    if (!one_shot)
    {
        report_fault(*this, "", "play_one_shot: no clip");
        return;
    }
    // The voice id is dropped, so is_playing does not see one-shots, though stop still ends them
    // through the group.
    if (ensure_group())
        AudioSystem::of(world()).mixer().play(one_shot.get(), group_, volume_scale, false);
}

bool AudioSource::is_playing() const
{
    auto* s = world().find_subsystem<AudioSystem>();
    return s && s->mixer().is_playing(voice_);
}

void AudioSource::on_enable()
{
    AudioSystem::of(world()).add(*this);
    if (playOnAwake && clip)
        play();
}

void AudioSource::on_disable()
{
    // A disabled source falls silent, as its object would in the engine we stand in for.
    stop();
    if (auto* s = world().find_subsystem<AudioSystem>())
        s->remove(*this);
}

void AudioSource::on_destroy()
{
    if (auto* s = world().find_subsystem<AudioSystem>(); s && group_ >= 0)
        s->mixer().release_group(group_);
    // Forgetting the number matters because the mixer may hand the same group to another source.
    group_ = -1;
}

void AudioSystem::animate(float)
{
    for (AudioSource* s : sources_)
        s->sync_volume();
    // Sound runs in real time: slow motion and the pause do not stretch it.
    output_.advance(world_->time().unscaled_delta_time());
}
} // namespace platform

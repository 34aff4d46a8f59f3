// Sound sources and the world's audio: a source plays its clip (once or looping) and one-shot
// clips over it, all at its volume, which applies at once also to what is already sounding.
// The world's AudioSystem owns the mixer and the output (headless unless a device is opened).
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"
#include "platform/core/component.h"
#include "platform/core/world.h"

#include <vector>

namespace platform
{
class AudioSource final : public Component
{
public:
    AudioClipRef clip;
    float volume = 1; // 0..1; the game's sound switch writes 0 or 1 here
    bool playOnAwake = true;
    bool loop = false;

    void play(); // the clip from its start, replacing the clip's earlier voice
    void stop(); // every voice of this source
    // Plays `one_shot` once over whatever this source plays, at volume × volume_scale.
    void play_one_shot(AudioClipRef one_shot, float volume_scale = 1);
    bool is_playing() const; // the clip's own voice (not one-shots)

    void sync_volume(); // hands `volume` to the mixer; the audio system calls it each frame

private:
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    bool ensure_group();

    int group_ = -1;
    VoiceId voice_;
};

class AudioSystem final : public Subsystem
{
public:
    explicit AudioSystem(World& world) : world_(&world), output_(mixer_) {}
    static AudioSystem& of(World& w) { return w.subsystem<AudioSystem>(); }

    Mixer& mixer() { return mixer_; }
    AudioOutput& output() { return output_; }
    // The window build opens the device; a failure leaves the world silent and on time.
    bool open_device() { return output_.open_device(); }

    void add(AudioSource& s) { sources_.push_back(&s); }
    void remove(AudioSource& s) { std::erase(sources_, &s); }

    // Step 6: source volumes to the mixer, then the headless output mixes the frame's real time.
    void animate(float delta_time) override;

private:
    World* world_;
    Mixer mixer_;
    AudioOutput output_; // after the mixer: it closes the device before the mixer goes
    std::vector<AudioSource*> sources_;
};
} // namespace platform

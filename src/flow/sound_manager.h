// SoundManager: the sound switch over every sound source of the scene, and the two jingles.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

#include <vector>

namespace platform
{
class AudioSource;
}

namespace game
{
class SoundManager final : public platform::Component
{
public:
    static inline platform::Ref<SoundManager> instance;
    platform::Ref<platform::AudioSource> sound; // plays the jingles
    platform::AudioClipRef levelCompleteSound;
    platform::AudioClipRef gameoverSound;
    // Every active source of the scene when the manager was created; later ones keep their volume.
    std::vector<platform::Ref<platform::AudioSource>> allAudioSource;

    // Our effect sounds, played through the jingle source so the sound switch governs them.
    struct Effects
    {
        using gw_record_tag = void;
        std::vector<platform::AudioClipRef> shots; // by weapon number; none: that gun is quiet
        platform::AudioClipRef hit;
        platform::AudioClipRef explosion;
        platform::AudioClipRef coin;
        float shot_volume = 0.5f;
        float hit_volume = 0.4f;
        float explosion_volume = 0.9f;
        float coin_volume = 0.5f;
    };
    Effects effects;
    void play_shot(int weapon_number);
    void play_hit();
    void play_explosion();

    void SetSoundVolume(int var);
    void PlayLevelCompleteSound();
    void PlayGameOverSound();
    void PlayCoinSound();
    void PlayWooshSound() {}
    void PlaySearchingSound() {}

private:
    void awake() override;
    void start() override;
};
} // namespace game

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

    void SetSoundVolume(int var);
    void PlayLevelCompleteSound();
    void PlayGameOverSound();
    void PlayCoinSound() {}
    void PlayWooshSound() {}
    void PlaySearchingSound() {}

private:
    void awake() override;
    void start() override;
};
} // namespace game

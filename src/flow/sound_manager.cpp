#include "flow/sound_manager.h"

#include "platform/audio/audio_source.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/data/settings_store.h"

namespace game
{
GW_COMPONENT(SoundManager)
{
    GW_FIELD(sound);
    GW_FIELD(levelCompleteSound);
    GW_FIELD(gameoverSound);
    GW_FIELD(allAudioSource);
    GW_OP(SetSoundVolume);
    GW_OP(PlayLevelCompleteSound);
    GW_OP(PlayGameOverSound);
    GW_OP(PlayCoinSound);
    GW_OP(PlayWooshSound);
    GW_OP(PlaySearchingSound);
}

void SoundManager::awake()
{
    instance = this;
    std::vector<platform::AudioSource*> found;
    world().find_objects_of_type(found);
    allAudioSource.assign(found.begin(), found.end());
}

void SoundManager::start()
{
    SetSoundVolume(platform::settings().get_int("volume"));
}

void SoundManager::SetSoundVolume(int var)
{
    for (const platform::Ref<platform::AudioSource>& source : allAudioSource)
        if (source)
            source->volume = static_cast<float>(var);
}

void SoundManager::PlayLevelCompleteSound()
{
    if (sound)
        sound->play_one_shot(levelCompleteSound, 1);
}

void SoundManager::PlayGameOverSound()
{
    if (sound)
        sound->play_one_shot(gameoverSound, 1);
}
} // namespace game

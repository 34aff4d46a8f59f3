/*
 * Finds the scene's audio sources once on creation, puts the stored volume on them at start, and
 * plays the effects and jingles through the one source in `sound`. That source follows
 * SetSoundVolume only if it was among those found. A missing source or effect clip makes an effect
 * call do nothing, so callers need no checks of their own.
 */
#include "flow/sound_manager.h"

#include "platform/audio/audio_source.h"
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/settings_store.h"

namespace game
{
GW_RECORD(SoundManager::Effects)
{
    GW_FIELD(shots);
    GW_FIELD(hit);
    GW_FIELD(explosion);
    GW_FIELD(coin);
    GW_FIELD(shot_volume).min(0.0f).max(1.0f);
    GW_FIELD(hit_volume).min(0.0f).max(1.0f);
    GW_FIELD(explosion_volume).min(0.0f).max(1.0f);
    GW_FIELD(coin_volume).min(0.0f).max(1.0f);
}

GW_COMPONENT(SoundManager)
{
    GW_FIELD(effects);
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
    // The search fills a plain pointer list, which then replaces whatever the data put in the Ref
    // list.
    world().find_objects_of_type(found);
    allAudioSource.assign(found.begin(), found.end());
}

void SoundManager::start()
{
    SetSoundVolume(world().services().settings().get_int("volume"));
}

// The number becomes the source volume itself, not a percentage: 0 gives 0.0 and 1 gives 1.0.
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

void SoundManager::PlayCoinSound()
{
    if (sound && effects.coin)
        sound->play_one_shot(effects.coin, effects.coin_volume);
}

void SoundManager::play_shot(int weapon_number)
{
    // The range is tested before the lookup: with three shots, numbers 0 to 2 pass, and -1 or 3
    // plays nothing.
    if (!sound || weapon_number < 0 || weapon_number >= static_cast<int>(effects.shots.size()))
        return;
    if (const platform::AudioClipRef& clip = effects.shots[weapon_number])
        sound->play_one_shot(clip, effects.shot_volume);
}

void SoundManager::play_hit()
{
    if (sound && effects.hit)
        sound->play_one_shot(effects.hit, effects.hit_volume);
}

void SoundManager::play_explosion()
{
    if (sound && effects.explosion)
        sound->play_one_shot(effects.explosion, effects.explosion_volume);
}
} // namespace game

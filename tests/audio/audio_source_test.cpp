/*
 * Plays clips through audio source components in a headless world and judges them by the peak
 * level of the captured mix. Tests that need the common scene build a fresh Sources, which loads
 * it, looks up its two active sources and switches capture on. A test then changes a source, steps
 * the world and checks the level, the playing state or the lookup result.
 */
#include "headless_world.h"
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

namespace
{
using namespace platform;

// Music starts by itself and loops, Fx stays quiet until a test plays a clip on it, and Off gives
// the type lookup an inactive source to leave out.
const char* kSources = R"({"objects": [
    {"name": "Music", "components": [{"type": "AudioSource", "clip": "engine_hum", "loop": true}]},
    {"name": "Fx", "components": [{"type": "AudioSource", "playOnAwake": false, "volume": 0}]},
    {"name": "Off", "active": false, "components": [{"type": "AudioSource"}]}]})";

struct Sources
{
    HeadlessWorld w;
    AudioSource* music = nullptr;
    AudioSource* fx = nullptr;
    Sources()
    {
        w.services.clips().set_assets_dir(GW_SOURCE_DIR "/assets");
        EXPECT_TRUE(w.load_text(kSources)) << w.all_errors();
        music = w.world.find("Music")->get_component<AudioSource>();
        fx = w.world.find("Fx")->get_component<AudioSource>();
        AudioSystem::of(w.world).output().set_capture(true);
    }
    float peak_of_frame()
    {
        AudioOutput& out = AudioSystem::of(w.world).output();
        // Discards the level gathered so far, so the value returned below belongs to the one
        // stepped frame alone.
        out.take_peak();
        w.step();
        return out.take_peak();
    }
};

TEST(AudioSource, VolumeZeroMakesPlayOnceSilentInTheHeadlessMixer)
{
    Sources s;
    // The looping hum would add to each peak and count as a second voice in the check below.
    s.music->stop();
    std::string error;
    AudioClipRef coin = s.w.services.clips().load("coin", error);
    ASSERT_TRUE(coin) << error;
    s.fx->play_one_shot(coin, 1);
    EXPECT_EQ(s.peak_of_frame(), 0);
    EXPECT_EQ(AudioSystem::of(s.w.world).mixer().active_voices(), 1); // silent, not skipped

    // Volume is read every frame and also scales what is already sounding.
    s.fx->volume = 1;
    EXPECT_GT(s.peak_of_frame(), 0.05f);
    s.fx->volume = 0;
    s.fx->play_one_shot(coin, 1); // set and played in the same frame: silent from the start
    EXPECT_EQ(s.peak_of_frame(), 0);

    // Overlapping one-shots at a volume scale.
    s.w.step(60); // let them end
    s.fx->volume = 1;
    s.fx->play_one_shot(coin, 0.5f);
    float half = s.peak_of_frame();
    // Sixty steps are one second, enough for the single shot to end before the pair is measured.
    s.w.step(60);
    s.fx->play_one_shot(coin, 0.5f);
    s.fx->play_one_shot(coin, 0.5f);
    // Both copies start in the same frame and run in phase, so their peaks add up.
    EXPECT_NEAR(s.peak_of_frame(), 2 * half, 1e-3f);
}

TEST(AudioSource, PlaysOnAwakeLoopsAndStops)
{
    Sources s;
    EXPECT_TRUE(s.music->is_playing());
    s.w.step(150); // 2.5 s of a 1 s loop
    EXPECT_TRUE(s.music->is_playing());
    s.music->stop();
    EXPECT_FALSE(s.music->is_playing());
    EXPECT_FALSE(s.fx->is_playing()); // playOnAwake false
    s.music->play();
    // The source has to be playing at this point, or its silence afterwards would prove nothing.
    s.music->object().set_active(false); // an inactive source falls silent
    EXPECT_FALSE(s.music->is_playing());
    s.music->object().set_active(true);
    EXPECT_TRUE(s.music->is_playing()); // played again on enable
}

TEST(AudioSource, EveryActiveSourceOfTheSceneIsFound)
{
    Sources s;
    std::vector<AudioSource*> all;
    s.w.world.find_objects_of_type(all);
    EXPECT_EQ(all, (std::vector<AudioSource*>{s.music, s.fx}));
    s.fx->set_enabled(false);
    all.clear();
    s.w.world.find_objects_of_type(all);
    EXPECT_EQ(all, std::vector<AudioSource*>{s.music});
}

TEST(AudioSource, UnknownClipIsADataFault)
{
    HeadlessWorld w;
    w.services.clips().set_assets_dir(GW_SOURCE_DIR "/assets");
    EXPECT_FALSE(w.load_text(
        R"({"objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": "kazoo"}]}]})"));
    EXPECT_NE(w.all_errors().find("AudioSource.clip: unknown sound clip \"kazoo\""),
              std::string::npos)
        << w.all_errors();
}
} // namespace

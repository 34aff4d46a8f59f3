/*
 * Exercises the ways a sound clip comes into being: synthesised from a JSON recipe, or read from a
 * WAV file and brought to the mix rate. The library is given an assets folder first; a load then
 * makes the clip or returns the one it already has, while a find only looks among clips already
 * made. Faults come back as a false result with a message, and the tests check that it names the
 * clip, field or file. Temporary recipe and WAV files are written by the tests themselves.
 */
#include "platform/audio/audio_clip.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace
{
using namespace platform;

// The largest distance from zero over all channels, or 0 for a clip without samples. It serves to
// show both that a clip is audible and that it does not exceed full scale.
float peak(const AudioClip& c)
{
    float p = 0;
    for (float s : c.samples)
        p = std::max(p, std::fabs(s));
    return p;
}

TEST(AudioClipLibrary, SynthesisesTheGamesClips)
{
    AudioClipLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.synthesise_file(GW_SOURCE_DIR "/assets/sounds/synth.json", error)) << error;
    for (const char* name :
         {"pistol_shot", "machine_gun_shot", "flame_thrower_shot", "ice_beam_shot", "explosion",
          "coin", "level_complete", "game_over", "engine_hum"})
    {
        SCOPED_TRACE(name);
        AudioClipRef ref = lib.find(name);
        ASSERT_TRUE(ref);
        EXPECT_GT(ref->length(), 0.05f);
        EXPECT_GT(peak(*ref), 0.05f);
        // Samples are floats with full scale at 1.0, so a higher peak would be cut off when
        // played.
        EXPECT_LE(peak(*ref), 1.0f);
    }
    // A loop closes on itself: its last sample leads smoothly into its first.
    const AudioClip& hum = *lib.find("engine_hum");
    // A jump between the last and the first sample would be heard as a click on every turn of the
    // loop.
    EXPECT_NEAR(hum.samples.back(), hum.samples.front(), 0.02f);
    // Running the recipes again (a second world) keeps the clips made first.
    AudioClipRef coin = lib.find("coin");
    ASSERT_TRUE(lib.synthesise_file(GW_SOURCE_DIR "/assets/sounds/synth.json", error)) << error;
    EXPECT_EQ(lib.find("coin"), coin);
}

TEST(AudioClipLibrary, RecipeFaultsNameTheClipAndField)
{
    // Each message starts with the clip's name and then the field. In case d the note [440, 0.1]
    // is complete, so only the wave can be at fault; in case c the note has no second number and
    // is named by its index.
    constexpr std::pair<const char*, const char*> bad[] = {
        {R"({"a": {"kind": "bell"}})", "a: kind: \"bell\""},
        {R"({"b": {"kind": "noise", "duration": -1}})", "b: duration"},
        {R"({"c": {"kind": "notes", "notes": [[440]]}})", "c: notes[0]"},
        {R"({"d": {"kind": "notes", "notes": [[440, 0.1]], "wave": 3}})", "d: wave"},
        {R"({"e": {"kind": "hum", "harmonics": 2}})", "e: harmonics"},
        {R"({"f": 5})", "f: a recipe"},
    };
    for (auto [text, message] : bad)
    {
        SCOPED_TRACE(text);
        std::string error;
        // Each case gets a fresh library, so no clip made by another can hide the error. The text
        // is valid JSON throughout; the fault is in what the recipe says.
        EXPECT_FALSE(AudioClipLibrary().synthesise(nlohmann::json::parse(text), error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

// A scene waits only for its own sounds: a recipe is made when its clip is first asked for, and a
// recipes file that cannot be read says so for every clip asked of it.
TEST(AudioClipLibrary, MakesEachRecipeWhenItsClipIsFirstLoaded)
{
    // The process id keeps test programs running at the same time from writing over each other's
    // recipes.
    const std::string dir = ::testing::TempDir() + "/gw_lazy_recipes_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir + "/sounds");
    AudioClipLibrary lib;
    auto write_recipes = [&](const char* text) {
        std::ofstream(dir + "/sounds/synth.json") << text;
    };
    write_recipes(R"({"lazy_a": {"kind": "noise", "duration": 0.1},
                      "lazy_b": {"kind": "noise", "duration": 0.2},
                      "lazy_bad": {"kind": "bell"}})");
    lib.set_assets_dir(dir);
    std::string error;
    AudioClipRef a = lib.load("lazy_a", error);
    ASSERT_TRUE(a) << error;
    // find() must not make the clip. If loading lazy_a had run the whole file, lazy_b would
    // already be here.
    EXPECT_FALSE(lib.find("lazy_b"));
    AudioClipRef b = lib.load("lazy_b", error);
    ASSERT_TRUE(b) << error;
    EXPECT_NEAR(b->length(), 0.2f, 1e-3f);
    EXPECT_EQ(lib.load("lazy_a", error), a);
    // The broken recipe is in the file from the start, yet both good clips loaded: its fault
    // appears only when it is asked for.
    EXPECT_FALSE(lib.load("lazy_bad", error));
    EXPECT_NE(error.find("synth.json: lazy_bad: kind"), std::string::npos) << error;

    write_recipes("{ not json");
    // The same folder is set again after the file was rewritten, and the loads below must report
    // the new contents.
    lib.set_assets_dir(dir);
    // Asked twice because the second answer is the one at risk: a library that remembered only
    // that it had tried the file would call the clip unknown and hide the real cause.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        error.clear();
        EXPECT_FALSE(lib.load("lazy_c", error));
        EXPECT_NE(error.find("synth.json: "), std::string::npos) << error;
        EXPECT_EQ(error.find("unknown sound clip"), std::string::npos) << error;
    }
    // Points the library away from the folder before it is deleted.
    lib.set_assets_dir("assets");
    std::filesystem::remove_all(dir);
}

// A 16-bit PCM WAV file of the given frames.
void write_wav(const std::string& path, int rate, int channels, const std::vector<int16_t>& data)
{
    std::ofstream f(path, std::ios::binary);
    // These helpers write a number's bytes as they lie in memory. WAV fields are little-endian, so
    // the header comes out right on a little-endian machine.
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = static_cast<uint32_t>(data.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the 44-byte header, hence 36. One second of
    // mono at 24 kHz has 48000 data bytes and gives 48036.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second: rate times channels times 2 bytes a sample, 192000 for 48 kHz stereo. The
    // next field is the size of one frame, 4 bytes in that case.
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(data.data()), bytes);
}

TEST(AudioClipLibrary, LoadsWavFilesAtTheMixRate)
{
    std::string dir = ::testing::TempDir();
    std::vector<int16_t> mono(24000, 16384); // 1 s at 24 kHz, level 0.5
    write_wav(dir + "/half.wav", 24000, 1, mono);
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(load_wav(dir + "/half.wav", clip, error)) << error;
    EXPECT_EQ(clip.channels, 1);
    // The file has 24000 frames but the clip must last the same second at the mix rate, so the
    // frame count changes. One percent is left for rounding at the ends.
    EXPECT_NEAR(clip.frames(), kMixRate, kMixRate / 100);
    // 16384 of 32768 is 0.5. The middle sample is taken because it is far from the ends, where
    // resampling could affect the level.
    EXPECT_NEAR(clip.samples[clip.samples.size() / 2], 0.5f, 0.01f);

    std::vector<int16_t> stereo(2 * 4800);
    for (size_t i = 0; i < stereo.size(); i += 2)
        stereo[i] = 8192; // left 0.25, right 0
    write_wav(dir + "/left.wav", 48000, 2, stereo);
    ASSERT_TRUE(load_wav(dir + "/left.wav", clip, error)) << error;
    EXPECT_EQ(clip.channels, 2);
    // The count is unchanged, so a 48 kHz file must pass without resampling.
    EXPECT_EQ(clip.frames(), 4800);
    // Channels are interleaved: samples 100 and 101 are the left and right of frame 50. Swapped or
    // mixed channels would fail here.
    EXPECT_NEAR(clip.samples[100], 0.25f, 1e-3f);
    EXPECT_NEAR(clip.samples[101], 0, 1e-3f);

    // Through the library: by a path under the assets folder, and the faults.
    AudioClipLibrary lib;
    lib.set_assets_dir(dir);
    AudioClipRef ref = lib.load("half.wav", error);
    ASSERT_TRUE(ref) << error;
    // A second load gives back the clip already held.
    EXPECT_EQ(lib.load("half.wav", error), ref);
    EXPECT_FALSE(lib.load("missing.wav", error));
    EXPECT_NE(error.find("missing.wav"), std::string::npos);
    // A path that climbs out of the folder is refused with a message of its own, different from
    // that for a missing file.
    EXPECT_FALSE(lib.load("../etc/passwd.wav", error));
    EXPECT_NE(error.find("leaves the assets folder"), std::string::npos);
    // Without the .wav ending the name is taken for a clip's name and not a path, so the message
    // says the clip is unknown.
    EXPECT_FALSE(lib.load("no_such_clip", error));
    EXPECT_NE(error.find("unknown sound clip \"no_such_clip\""), std::string::npos);
    lib.set_assets_dir("assets");
}
} // namespace

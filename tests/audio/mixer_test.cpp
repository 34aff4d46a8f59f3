/*
 * Checks the mixer on its own, then the output that drives it. Mixer tests play clips of known
 * samples, pull frames by hand and compare the sums, so each expected value can be worked out from
 * clip level, voice volume and group volume. Output tests call advance() with a time in seconds
 * and look at the level, the voices left or the WAV file written. Clips are handed over by pointer
 * and are declared so that they outlive their use by the mixer.
 */
#include "platform/audio/audio_output.h"
#include "platform/audio/mixer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace platform;

// A mono clip of `frames` samples all equal to `level`.
AudioClip flat(int frames, float level = 0.5f)
{
    AudioClip c;
    c.name = "flat";
    c.samples.assign(static_cast<size_t>(frames), level);
    return c;
}

// Returns interleaved stereo, two floats per frame, so the left sample of frame i is out[2 * i].
// Voices move on with each call: the next one continues where this one ended.
std::vector<float> mix(Mixer& m, int frames)
{
    std::vector<float> out(2 * static_cast<size_t>(frames));
    m.mix(out.data(), frames);
    return out;
}

TEST(Mixer, OneShotPlaysItsLengthOnceAndOverlapsAdd)
{
    Mixer m;
    AudioClip clip = flat(100, 0.25f);
    VoiceId a = m.play(&clip, 0, 1, false);
    auto out = mix(m, 40);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);         // mono goes to both sides
    VoiceId b = m.play(&clip, 0, 2, false); // overlapping, at twice the volume
    // Clip a has 60 of its 100 frames left. Frames 0 to 59 hold 0.25 + 0.5 = 0.75, and from frame
    // 60 on only b's 0.5 remains.
    out = mix(m, 80);
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    EXPECT_FLOAT_EQ(out[2 * 59], 0.75f); // a's last frame
    EXPECT_FLOAT_EQ(out[2 * 60], 0.5f);  // only b
    EXPECT_FALSE(m.is_playing(a));
    EXPECT_TRUE(m.is_playing(b));
    // After 80 frames b has 20 left, so frame 19 is its last and frame 20 is silent.
    out = mix(m, 40);
    EXPECT_FLOAT_EQ(out[2 * 19], 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 20], 0);
    EXPECT_FALSE(m.is_playing(b));
    EXPECT_EQ(m.active_voices(), 0);
    // A null clip takes no voice, and the id returned tests as false.
    EXPECT_FALSE(m.play(nullptr, 0, 1, false));
}

TEST(Mixer, LoopWrapsUntilStopped)
{
    Mixer m;
    AudioClip clip;
    clip.samples = {0.1f, 0.2f, 0.3f};
    VoiceId v = m.play(&clip, 0, 1, true);
    // Seven frames of a three-sample clip wrap twice and end on the first sample again, so a
    // sample skipped or repeated at the seam would show.
    auto out = mix(m, 7);
    const float expected[] = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_TRUE(m.is_playing(v));
    m.stop(v);
    EXPECT_FALSE(m.is_playing(v));
    EXPECT_EQ(mix(m, 3)[0], 0);
}

TEST(Mixer, GroupVolumeScalesVoicesAlreadyPlaying)
{
    Mixer m;
    AudioClip clip = flat(1000, 0.5f);
    int g = m.create_group(1);
    m.play(&clip, g, 0.5f, false);
    // Clip level 0.5 times voice volume 0.5 times group volume 1 gives 0.25.
    EXPECT_FLOAT_EQ(mix(m, 10)[0], 0.25f);
    m.set_group_volume(g, 0);
    EXPECT_EQ(mix(m, 10)[0], 0);
    EXPECT_TRUE(m.group_playing(g)); // silent, but still running its course
    m.set_group_volume(g, 7);        // clamped to 1
    EXPECT_FLOAT_EQ(mix(m, 10)[0], 0.25f);
    m.release_group(g);
    EXPECT_FALSE(m.group_playing(g));
    EXPECT_FALSE(m.play(&clip, g, 1, false)); // a released group takes no voices
}

TEST(Mixer, FullPoolTakesTheOldestOneShotNeverALoop)
{
    Mixer m(3);
    AudioClip clip = flat(1000);
    VoiceId loop = m.play(&clip, 0, 1, true);
    VoiceId first = m.play(&clip, 0, 1, false);
    VoiceId second = m.play(&clip, 0, 1, false);
    // The pool of three is full here. The loop is the oldest voice but is spared, so the first
    // one-shot gives up its place.
    VoiceId third = m.play(&clip, 0, 1, false);
    EXPECT_TRUE(third);
    EXPECT_TRUE(m.is_playing(loop));
    EXPECT_FALSE(m.is_playing(first));
    EXPECT_TRUE(m.is_playing(second));

    Mixer loops(1);
    EXPECT_TRUE(loops.play(&clip, 0, 1, true));
    // The only voice is a loop, so there is nothing to evict and the new sound is refused.
    EXPECT_FALSE(loops.play(&clip, 0, 1, false));
}

TEST(Mixer, OutputIsClipped)
{
    Mixer m;
    AudioClip loud = flat(10, 0.9f);
    m.play(&loud, 0, 1, false);
    m.play(&loud, 0, 1, false);
    // The sum is 0.9 + 0.9 = 1.8, which is cut to full scale.
    EXPECT_EQ(mix(m, 1)[0], 1);
}

// A mono sine of `frames` samples.
AudioClip sine(int frames, float amplitude, float hz)
{
    AudioClip c;
    c.name = "sine";
    for (int i = 0; i < frames; ++i)
        c.samples.push_back(amplitude * std::sin(6.2831853f * hz * static_cast<float>(i) /
                                                 static_cast<float>(kMixRate)));
    return c;
}

// Mixes in uneven blocks, as a device asks, so the limiter's state crosses every block edge.
std::vector<float> mix_in_blocks(Mixer& m, int frames)
{
    std::vector<float> all;
    // Block sizes run 37, 260, 294 and so on. The remainder plus one stays within 1 to 509, so a
    // block is never empty and the loop always moves forward; the last block is cut to the frames
    // still wanted.
    for (int done = 0, block = 37; done < frames; done += block, block = block * 7 % 509 + 1)
    {
        const int n = std::min(block, frames - done);
        std::vector<float> part = mix(m, n);
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(Mixer, LimiterHoldsALoudMixUnderItsCeilingWithoutClippingAndLeavesQuietSoundAlone)
{
    LimiterSettings settings;
    settings.threshold = 0.8f;
    const int second = kMixRate;
    {
        // Four voices in phase starting at once: a jump from silence to 2.4, then held there.
        Mixer m;
        m.set_limiter(settings);
        AudioClip loud = sine(second, 0.6f, 220);
        for (int i = 0; i < 4; ++i)
            m.play(&loud, 0, 1, false);
        std::vector<float> out = mix_in_blocks(m, second);
        // Frames by which the limiter delays the sound; comparisons with the input have to shift
        // by this much.
        const size_t late = m.latency();
        ASSERT_GT(late, 0u);
        float peak = 0;
        for (float x : out)
            peak = std::max(peak, std::fabs(x));
        EXPECT_LE(peak, settings.threshold + 1e-6f);
        EXPECT_GT(peak, 0.95f * settings.threshold); // limited, not muted
        // Held loud: the gain settles and the sine keeps its shape (a clipper would flatten it).
        for (size_t i = second / 2; i < static_cast<size_t>(second); ++i)
        {
            // Four equal voices add up to four times the clip. Starting half a second in keeps i -
            // late from going below zero and gives the gain time to settle.
            const float in = 4 * loud.samples[i - late];
            // Near the sine's zero crossings the division would magnify tiny errors, so only
            // larger samples are compared.
            if (std::fabs(in) > 0.5f)
            {
                // The steady gain is 0.8 / 2.4, about 0.333. A clipper would give a different
                // ratio at each point of the wave.
                ASSERT_NEAR(out[2 * i] / in, settings.threshold / 2.4f, 0.02f) << i;
            }
        }
    }
    {
        Mixer m;
        m.set_limiter(settings);
        // A peak of 0.7 stays below the 0.8 threshold, so the samples must come through bit for
        // bit.
        AudioClip quiet = sine(second / 4, 0.7f, 440);
        m.play(&quiet, 0, 1, false);
        std::vector<float> out = mix_in_blocks(m, second / 4);
        const size_t late = m.latency();
        for (size_t i = late; i < quiet.samples.size(); ++i)
            ASSERT_EQ(out[2 * i], quiet.samples[i - late]) << i; // only delayed
    }
}

TEST(Mixer, LimiterSettingsComeFromTheProjectFileAndBadOnesAreRefused)
{
    const std::string path = testing::TempDir() + "limiter_project.json";
    // Writes the text as the project file, loads it into a fresh mixer and returns the latency
    // with the error. A refused file yields latency 0 and its message.
    auto write = [&](const char* text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read back.
        std::ofstream(path) << text;
        Mixer m;
        std::string error;
        const bool ok = load_limiter_settings(path, m, error);
        return std::make_pair(ok ? m.latency() : 0, ok ? "" : error);
    };
    // An attack of 1 ms spans kMixRate / 1000 frames, and the delay is one frame shorter than
    // that.
    EXPECT_EQ(write(R"({"audio_limiter": {"attack_ms": 1}})"),
              std::make_pair(size_t(kMixRate / 1000 - 1), std::string()));
    EXPECT_GT(write("{}").first, 0u); // the defaults, not off
    const auto [latency, error] = write(R"({"audio_limiter": {"threshold": 3}})");
    EXPECT_NE(error.find("audio_limiter.threshold"), std::string::npos) << error;
    std::remove(path.c_str());
}

TEST(AudioOutput, HeadlessKeepsRealTimeAndReportsLevel)
{
    Mixer m;
    AudioOutput out(m);
    out.set_capture(true);
    AudioClip clip = flat(kMixRate / 4, 0.5f); // 0.25 s
    int g = m.create_group(0);
    VoiceId silent = m.play(&clip, g, 1, false);
    // The group's volume is 0, yet the voice uses up 0.1 s of its clip, which the timing further
    // down counts on.
    out.advance(0.1);
    EXPECT_EQ(out.take_peak(), 0);
    EXPECT_TRUE(m.is_playing(silent));
    m.set_group_volume(g, 1);
    out.advance(0.1);
    EXPECT_FLOAT_EQ(out.take_peak(), 0.5f);
    // 0.2 s played of 0.25: two frames of 1/60 s leave it short, two more end it.
    for (int i = 0; i < 2; ++i)
        out.advance(1.0 / 60);
    EXPECT_TRUE(m.is_playing(silent));
    for (int i = 0; i < 2; ++i)
        out.advance(1.0 / 60);
    EXPECT_FALSE(m.is_playing(silent));
}

TEST(AudioOutput, UnheardVoicesEndAndLoopAsMixedOnes)
{
    AudioClip shot = flat(1000), loop = flat(700);
    const double steps[] = {0.001, 1.0 / 60, 0.0137, 0.05};
    for (double step : steps)
    {
        SCOPED_TRACE(step);
        Mixer heard_mixer, unheard_mixer;
        AudioOutput heard(heard_mixer), unheard(unheard_mixer);
        // Only this output captures. The other has no listener at all, yet its voices must age at
        // the same rate.
        heard.set_capture(true);
        for (Mixer* m : {&heard_mixer, &unheard_mixer})
        {
            m->play(&shot, 0, 1, false);
            m->play(&loop, 0, 1, true);
        }
        for (int i = 0; i < 40; ++i)
        {
            heard.advance(step);
            unheard.advance(step);
            ASSERT_EQ(heard_mixer.active_voices(), unheard_mixer.active_voices()) << i;
            // The loop is at the same place: what is mixed next is the same.
            EXPECT_EQ(mix(heard_mixer, 600), mix(unheard_mixer, 600)) << i;
        }
    }
}

TEST(AudioOutput, WritesTheHeadlessMixAsAWavFile)
{
    std::string path = ::testing::TempDir() + "/gw_mix.wav";
    Mixer m;
    AudioOutput out(m);
    std::string error;
    ASSERT_TRUE(out.start_wav(path, error)) << error;
    AudioClip clip = flat(kMixRate / 10, 0.5f);
    m.play(&clip, 0, 1, false);
    for (int i = 0; i < 30; ++i) // half a second
        out.advance(1.0 / 60);
    // The file has to be finished before it is loaded back below.
    ASSERT_TRUE(out.finish_wav(error)) << error;

    AudioClip back;
    ASSERT_TRUE(load_wav(path, back, error)) << error;
    EXPECT_EQ(back.channels, 2);
    // Thirty steps of 1/60 s make half a second, so the file runs on past the end of the 0.1 s
    // clip.
    EXPECT_EQ(back.frames(), kMixRate / 2);
    EXPECT_NEAR(back.samples[0], 0.5f, 1e-3f);
    // Two samples per frame make this index the right-hand sample of the clip's last frame.
    EXPECT_NEAR(back.samples[2 * (kMixRate / 10) - 1], 0.5f, 1e-3f); // the clip's last frame
    EXPECT_EQ(back.samples[2 * (kMixRate / 10)], 0.0f);              // then silence

    EXPECT_FALSE(out.start_wav(::testing::TempDir() + "/no/such/folder/mix.wav", error));
    EXPECT_NE(error.find("no/such/folder/mix.wav"), std::string::npos) << error;
}

TEST(AudioOutput, DeviceOpensWithTheDummyDriverAndFailsQuietlyWithout)
{
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer that getenv returned; afterwards that
    // pointer is only tested for null.
    std::string saved = before ? before : "";
    Mixer m;
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AudioClip clip = flat(100); // outlives the device thread that may be reading it
        AudioOutput out(m);
        EXPECT_TRUE(out.open_device());
        EXPECT_TRUE(out.has_device());
        m.play(&clip, 0, 1, false);
        out.advance(1);  // the device keeps its own pace
        m.stop_group(0); // the clip goes with this block; the device may not have reached it
    }
    {
        setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
        AudioClip clip = flat(kMixRate);
        AudioOutput out(m);
        EXPECT_FALSE(out.open_device());
        EXPECT_FALSE(out.has_device());
        VoiceId v = m.play(&clip, 0, 1, false);
        // The clip lasts one second, so 1.5 s must end it even though no device opened.
        out.advance(1.5); // silent, headless, still on time
        EXPECT_FALSE(m.is_playing(v));
    }
    // Later tests in the process get the old environment back; a variable that was not set is
    // removed, not left empty.
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}
} // namespace

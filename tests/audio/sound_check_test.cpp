// A scripted fight heard through the mix file: every shot, hit, explosion, coin and jingle is
// louder than the engine's hum alone in a window around the frame the report gives it, and the
// sound switch silences the whole mix.
#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "scenario/game_run.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
// A printf format: %s takes extra JSON members, which must bring their own trailing comma, and any
// other percent sign would have to be doubled. The watches start at frame 2, before the first shot
// at frame 5.
const char* kFight = R"({%s "steps": [
    {"frame": 2, "watch": "GameManager.enemyKillCount"},
    {"frame": 2, "watch": "GameManager.coinCount"},
    {"frame": 2, "watch": "HealthHandler.currentHealth", "object": "UpperBody"},
    {"frame": 5, "pointer": "down", "x": 900, "y": 400},
    {"frame": 6, "pointer": "move", "x": 907, "y": 290},
    {"time": 10, "pointer": "up"},
    {"time": 11, "call": "GameManager.LevelComplete"}]})";

// Keeps a run's report beside the sound it wrote, so that a frame number from one can be looked up
// in the other.
struct Heard
{
    scenario::GameRun run;
    platform::AudioClip mix;
    // The loudest sample of frames f0..f1 (1/60 s each), both channels.
    float peak(int f0, int f1) const
    {
        const size_t per_frame = size_t(platform::kMixRate / 60) * 2;
        // Both ends are clamped to the samples there are. A window starting before frame 0 is
        // shortened, and one wholly past the end is empty and gives 0.
        const size_t a = std::min(mix.samples.size(), size_t(std::max(f0, 0)) * per_frame);
        const size_t b = std::min(mix.samples.size(), size_t(std::max(f1, 0)) * per_frame);
        float p = 0;
        for (size_t i = a; i < b; ++i)
            p = std::max(p, std::abs(mix.samples[i]));
        return p;
    }
};

Heard play(const std::string& name, const std::string& settings)
{
    // The name goes into the file name, so the two runs of the test don't overwrite each other's
    // mix.
    const std::string wav = std::string(GW_BINARY_DIR) + "/scenario_tmp/" + name + ".wav";
    char script[2048];
    // Text beyond the buffer is cut off, which would leave broken JSON, so the filled-in script
    // must stay below 2048 characters.
    std::snprintf(script, sizeof script, kFight, settings.c_str());
    Heard h;
    h.run = scenario::run_game(name, "--scene 2 --seed 3 --seconds 13 --audio-out " + wav, script);
    std::string error;
    EXPECT_TRUE(platform::load_wav(wav, h.mix, error)) << error;
    return h;
}
} // namespace

TEST(SoundCheck, EachEventOfAFightIsHeardWhereTheReportSaysAndTheSwitchSilencesIt)
{
    Heard h = play("sound_check", "");
    ASSERT_EQ(h.run.exit_code, 0) << h.run.output;
    const json& rep = h.run.report;
    ASSERT_TRUE(rep.is_object()) << h.run.output;
    EXPECT_TRUE(rep["errors"].empty()) << rep["errors"].dump(1);

    const float hum = h.peak(0, 5); // before the first shot: the engine alone
    ASSERT_GT(hum, 0.01f);
    auto heard = [&](const std::string& what, int frame) {
        SCOPED_TRACE(testing::Message() << what << " at frame " << frame);
        EXPECT_GT(h.peak(frame - 2, frame + 8), hum * 1.15f);
    };
    heard("the first shot", 6);
    int hits = 0, kill = -1, coin = -1, jingle = -1;
    for (const json& e : rep["inspect"])
    {
        const int frame = e["frame"];
        // Entries up to frame 2 precede the first shot, so they are no events of the fight.
        if (frame <= 2)
            continue;
        // Hits count only until the first kill is seen; kill and coin each keep their first frame.
        if (e["what"] == "HealthHandler.currentHealth" && kill < 0)
        {
            heard("a hit", frame);
            ++hits;
        }
        else if (e["what"] == "GameManager.enemyKillCount" && kill < 0)
            kill = frame;
        else if (e["what"] == "GameManager.coinCount" && coin < 0)
            coin = frame;
    }
    for (const json& s : rep["gameStates"])
        if (s["state"] == "LevelComplete")
            jingle = s["frame"];
    EXPECT_GT(hits, 5);
    ASSERT_GT(kill, 0);
    ASSERT_GT(coin, 0);
    ASSERT_GT(jingle, 0);
    heard("the explosion", kill);
    EXPECT_GT(h.peak(kill, kill + 10), 2 * hum) << "the explosion stands out";
    heard("the coin", coin);
    heard("the jingle", jingle);

    Heard quiet = play("sound_check_off", R"("settings": {"volume": 0},)");
    ASSERT_EQ(quiet.run.exit_code, 0) << quiet.run.output;
    // Equal length shows that the silent run still wrote its whole mix, so the quiet below is not
    // just a short file.
    EXPECT_EQ(quiet.mix.frames(), h.mix.frames());
    EXPECT_LT(quiet.peak(0, 13 * 60), 1e-4f);
}

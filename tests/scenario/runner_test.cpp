// The program as tools outside the project run it: command line, scripted input, report.
#include "platform/audio/audio_clip.h"
#include "scenario/game_run.h"

#include <algorithm>
#include <gtest/gtest.h>

using nlohmann::json;
using scenario::GameRun;

namespace
{
// The engine's runs use a one-scene build of their own, not the game's scenes.
GameRun run_game(const std::string& name, const std::string& args, const std::string& script = "")
{
    // Unqualified calls in this file land here and get the runner fixture folder. A test that
    // wants the game's own scenes has to write scenario::run_game in full, as the audio test does
    // for its first run.
    return scenario::run_game(name, args, script, GW_FIXTURES "/runner");
}

// Works on a copy, since the json is taken by value, so the caller's report keeps its timings.
// What is removed is measured in real time and differs between two equal runs; everything left
// must depend only on the arguments.
json without_wall_clock(json r)
{
    r.erase("realSeconds");
    r.erase("frameMs");
    // Each scene entry carries its own real time, so clearing the top-level keys alone would still
    // leave a difference.
    for (json& s : r["scenes"])
        s.erase("realTime");
    return r;
}
} // namespace

TEST(Runner, HeadlessRunWritesTheReportAndRepeatsBitForBit)
{
    // Same frame count and same seed, so any difference that remains between the two reports comes
    // from the program itself.
    GameRun a = run_game("repeat_a", "--frames 600 --seed 7");
    GameRun b = run_game("repeat_b", "--frames 600 --seed 7");
    ASSERT_EQ(a.exit_code, 0) << a.output;
    // Must hold before the comparison at the end: erase by key throws on a json value that is not
    // an object.
    ASSERT_TRUE(a.report.is_object()) << a.output;
    EXPECT_EQ(a.report["frames"], 600);
    EXPECT_EQ(a.report["seed"], 7);
    // No step is given, so the default applies: 600 frames of 1/60 s make 10 s. The tolerance
    // absorbs rounding in the game time.
    EXPECT_NEAR(a.report["gameSeconds"].get<double>(), 10.0, 1e-4);
    ASSERT_EQ(a.report["scenes"].size(), 1u);
    EXPECT_EQ(a.report["scenes"][0]["frame"], 0);
    for (const char* key : {"mean", "p50", "p99", "max"})
        EXPECT_TRUE(a.report["frameMs"].contains(key)) << key;
    // The whole report is compared, not chosen fields. A new report field that holds real time
    // therefore fails here until without_wall_clock removes it as well.
    EXPECT_EQ(without_wall_clock(a.report), without_wall_clock(b.report));
}

TEST(Runner, ScriptErrorsAreReportedAndTheRunGoesOn)
{
    // The bad steps sit on different frames, so the errors arrive in step order and can be checked
    // by index below.
    GameRun r = run_game("script_errors", "--frames 30", R"({
        "settings": {"coinCount": 40, "BestTime": 12.5, "AiName": "Vex"},
        "steps": [
            {"frame": 1, "call": "NoSuchComponent.Fire"},
            {"frame": 2, "inspect": "NoSuchComponent.field"},
            {"frame": 3, "click": "NoSuchButton"},
            {"frame": 4, "watch": "Camera.noSuchField"},
            {"frame": 10, "quit": true}
        ]})");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.report["frames"], 11); // quit after frame 10 (the first frame is 0)
    const json& errors = r.report["errors"];
    // Indexing a const json array past its end is undefined, so the count has to stop the test
    // before errors[0] to errors[3] are read.
    ASSERT_EQ(errors.size(), 4u) << errors.dump(1);
    EXPECT_NE(errors[0].get<std::string>().find("unknown"), std::string::npos);
    EXPECT_NE(errors[1].get<std::string>().find("unknown"), std::string::npos);
    EXPECT_NE(errors[2].get<std::string>().find("not found"), std::string::npos);
    EXPECT_NE(errors[3].get<std::string>().find("unknown field \"noSuchField\""),
              std::string::npos);
    // Preset settings keep their types: integer, float, text.
    EXPECT_EQ(r.report["settings"]["coinCount"], 40);
    EXPECT_EQ(r.report["settings"]["BestTime"], 12.5);
    EXPECT_EQ(r.report["settings"]["AiName"], "Vex");
}

TEST(Runner, CommandLinesThatCannotBeCarriedOutAreRefusedBeforeAnyScene)
{
    struct Case
    {
        const char* args;
        const char* message;
    };
    // Each message is only a fragment to look for in the output. Scene 1 is refused because the
    // fixture build has one scene, index 0. Two values test number limits: 1e400 is too large for
    // a double, and 18446744073709551616 is 2^64, one more than an unsigned 64-bit seed can hold.
    // Others pair options that exclude each other, such as --frames with --seconds, or give --at
    // without the --screenshot it belongs to.
    const Case cases[] = {
        {"--frames 5 --scene 1", "no scene with build index 1"},
        {"--frames 5 --scene 99", "no scene with build index 99"},
        {"--frames 5 --scene -1", "--scene"},
        {"--frames -1", "--frames"},
        {"--frames 1.5", "--frames"},
        {"--frames 5 --seconds 1", "--seconds"},
        {"--seconds -1", "--seconds"},
        {"--seconds inf", "--seconds"},
        {"--seconds 1e400", "--seconds"},
        {"--frames 5 --dt 0", "--dt"},
        {"--frames 5 --dt 0.5", "--dt"},
        {"--frames 5 --dt nan", "--dt"},
        {"--frames 5 --size 12by7", "--size"},
        {"--frames 5 --size 8x8", "--size"},
        {"--frames 5 --size 1280x720x3", "--size"},
        {"--frames 5 --screenshot s.png --at -1", "--at"},
        {"--frames 5 --screenshot s.png --at nan", "--at"},
        {"--frames 5 --at 1", "--screenshot"},
        {"--frames 5 --screenshot s.png --at-frame -2", "--at-frame"},
        {"--frames 5 --screenshot s.png --at 1 --at-frame 2", "--at"},
        {"--frames 5 --seed -1", "--seed"},
        {"--frames 5 --seed 18446744073709551616", "--seed"},
        {"--frames 5 --seed 12abc", "--seed"},
        {"--frames 5 --no-such-option", "no-such-option"},
        {"--frames 5 --record /no/such/folder/run.rec", "--record"},
        {"--replay no_such_run.rec", "--replay"},
        {"--frames 5 --report /no/such/folder/r.json", "--report"},
    };
    for (const Case& c : cases)
    {
        // Names the arguments in any failure below; the checks are EXPECTs, so one bad case does
        // not hide the rest.
        SCOPED_TRACE(c.args);
        GameRun r = run_game("bad_command_line", c.args);
        EXPECT_NE(r.exit_code, 0);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(r.report.is_object()) << "a scene ran";
    }
}

TEST(Runner, VersionNamesTheProgram)
{
    GameRun r = run_game("version", "--version");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(r.output.rfind("getaway ", 0), 0u) << r.output;
}

TEST(Runner, BadScriptIsAClearError)
{
    // Each refused before the run: no scene, no report.
    const std::pair<const char*, const char*> scripts[] = {
        {R"({"steps": [{"call": "X.Y"}]})", "steps[0]"},
        {R"({"steps": [{"frame": 1, "call": "X.Y", "arg": 1e400}]})", "not valid JSON"},
        {R"({"settings": {"coinCount": 4294967296}})", "settings.coinCount"},
    };
    // The scripts fail in different ways. The first is valid JSON, but its step has neither a
    // frame nor a time. In the second, 1e400 overflows a double and the parser rejects the whole
    // text. The third parses, but 4294967296 is 2^32, too large for a 32-bit integer setting.
    for (const auto& [script, message] : scripts)
    {
        SCOPED_TRACE(script);
        GameRun r = run_game("bad_script", "--frames 1", script);
        EXPECT_NE(r.exit_code, 0);
        EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
        EXPECT_FALSE(r.report.is_object());
    }
}

TEST(Runner, AudioOutWritesTheRunsMixOrRefusesBeforeTheRun)
{
    GameRun menu = scenario::run_game("audio_out", "--frames 120 --audio-out " GW_BINARY_DIR
                                                   "/scenario_tmp/audio_out_mix.wav");
    ASSERT_EQ(menu.exit_code, 0) << menu.output;
    platform::AudioClip mix;
    std::string error;
    ASSERT_TRUE(platform::load_wav(GW_BINARY_DIR "/scenario_tmp/audio_out_mix.wav", mix, error))
        << error;
    EXPECT_EQ(mix.frames(), 2 * platform::kMixRate); // 120 frames of 1/60 s
    EXPECT_GT(*std::max_element(mix.samples.begin(), mix.samples.end()),
              0.01f); // the menu is not silent

    GameRun unwritable = run_game("audio_out_bad", "--frames 1 --audio-out /no/such/dir/mix.wav");
    EXPECT_NE(unwritable.exit_code, 0);
    EXPECT_NE(unwritable.output.find("/no/such/dir/mix.wav"), std::string::npos)
        << unwritable.output;
    EXPECT_FALSE(unwritable.report.is_object()); // refused before any scene ran
}

TEST(Runner, ScreenshotAtAFrameOrAtAGameTime)
{
    // At 1/60 s a frame, 0.05 s of game time is reached at the end of frame 2.
    const std::pair<const char*, int> cases[] = {{"--at-frame 3", 3}, {"--at 0.05", 2}};
    for (const auto& [when, frame] : cases)
    {
        SCOPED_TRACE(when);
        const std::string shot = std::string(GW_BINARY_DIR) + "/scenario_tmp/shot/shot.png";
        GameRun r = run_game("shot", "--frames 6 --screenshot " + shot + " " + when);
        ASSERT_EQ(r.exit_code, 0) << r.output;
        EXPECT_TRUE(std::filesystem::exists(shot));
        // No frame has the number -1, so a missing log line fails the comparison below.
        int logged = -1;
        for (const json& l : r.report["log"])
            if (l["text"] == "screenshot written to " + shot)
                logged = l["frame"];
        EXPECT_EQ(logged, frame) << r.report["log"].dump(1);
    }
}

TEST(Runner, AWindowRunReportsWholeFramesAndItsFirstMenuFrame)
{
    // Without a virtual X server the test is skipped rather than failed.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xvfb-run";
    const std::string dir = scenario::temp_dir("window_run");
    // Unsetting SDL_VIDEODRIVER drops a driver inherited from the environment, so SDL can pick the
    // display that xvfb-run provides. The -a option takes a free display number, which keeps
    // parallel runs apart.
    const std::string cmd = "env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x720x24' " +
                            std::string(GW_BINARY_DIR) + "/getaway --frames 20 --data-dir " + dir +
                            "/data --report " + dir + "/report.json > " + dir + "/out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir + "/report.json");
    // With exceptions off, a missing, empty or broken file gives a discarded value, which is not
    // an object, so the next check fails instead of the parser throwing.
    json report = json::parse(in, nullptr, false);
    ASSERT_TRUE(report.is_object());
    ASSERT_TRUE(report.contains("presentMs")) << report.dump(1).substr(0, 2000);
    const json& present = report["presentMs"];
    EXPECT_GT(present["p50"].get<double>(), 0.0);
    // A whole frame holds the game's own work and the buffer swap.
    EXPECT_GE(present["max"].get<double>(), report["frameMs"]["max"].get<double>());
    ASSERT_TRUE(report.contains("firstFrameSeconds"));
    EXPECT_GT(report["firstFrameSeconds"].get<double>(), 0.0);
    // The added second is slack, so the two durations need not be measured from exactly the same
    // moment.
    EXPECT_LE(report["firstFrameSeconds"].get<double>(), report["realSeconds"].get<double>() + 1);
}

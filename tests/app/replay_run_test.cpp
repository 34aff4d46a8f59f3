// Recording runs of the real program and playing them back: equal hashes all the way, a planted
// change caught at its frame with its object named, and damaged files refused.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;
using nlohmann::json;

struct GameRun
{
    // Stays -1 when the command did not exit normally, so it equals none of the codes the tests
    // expect.
    int exit_code = -1;
    std::string output;
    // Null when the program wrote no report, and a discarded value when the report was not valid
    // JSON. is_object() is false for both, so that one check tells whether a usable report exists.
    json report;
};

// Gives a test its own empty folder and deletes what an earlier run left there. Calling it again
// with the same name would wipe a recording still in use, so each test calls it once and passes
// the path on.
std::string folder(const std::string& name)
{
    const std::string d = std::string(GW_BINARY_DIR) + "/replay_tmp/" + name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Reads in binary, so recordings and saves compare byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string slurp(const std::string& path)
{
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

// `prefix` goes before the program (a display server, the environment).
GameRun game(const std::string& dir, const std::string& tag, const std::string& args,
             const std::string& prefix = "")
{
    const std::string report = dir + "/" + tag + ".json", out = dir + "/" + tag + ".txt";
    // A report left from an earlier call with the same tag would otherwise be read as this run's
    // result if the program stopped before writing one.
    fs::remove(report);
    // The line goes through the shell as it stands. That is what splits `args` into options and
    // expands variables in `prefix`, and both output streams end up in the text file that the
    // tests search for messages.
    const std::string cmd = prefix + std::string(GW_BINARY_DIR) + "/getaway --report " + report +
                            " " + args + " > " + out + " 2>&1";
    const int status = std::system(cmd.c_str());
    GameRun r;
    // std::system gives a wait status, not the exit code: on Linux an exit with 3 comes back as
    // 768. The macros take the code out of it.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = slurp(out);
    std::ifstream in(report);
    if (in)
        r.report = json::parse(in, nullptr, false);
    return r;
}

// Records a headless autoplay run in `dir`: its recording is dir/run.rec.
GameRun record(const std::string& dir, const std::string& args)
{
    // The data folder stays the same for every recording made in one `dir`, so a second call
    // starts from the save the first one left. It also replaces run.rec and the earlier report.
    return game(dir, "recorded",
                "--headless --autoplay --data-dir " + dir + "/data --record " + dir + "/run.rec " +
                    args);
}

// Searches the program's own verdict in its output. The tests check it beside the exit code, so a
// replay that ended well without comparing the hashes would still fail.
bool every_hash_equal(const GameRun& r)
{
    return r.output.find("every state hash equal") != std::string::npos;
}

TEST(Replay, AThreeMinuteAutoplayRunReplaysWithEveryHashEqual)
{
    const std::string dir = folder("three_minutes");
    GameRun recorded = record(dir, "--seed 5 --seconds 180");
    ASSERT_EQ(recorded.exit_code, 0) << recorded.output;
    ASSERT_TRUE(recorded.report.is_object());
    // Only the recording is passed: seed, length and autoplay are not given again and have to come
    // from the file.
    GameRun replayed = game(dir, "replayed", "--headless --replay " + dir + "/run.rec");
    ASSERT_EQ(replayed.exit_code, 0) << replayed.output;
    EXPECT_TRUE(every_hash_equal(replayed)) << replayed.output;
    ASSERT_TRUE(replayed.report.is_object());
    // 180 seconds at 60 frames a second is 10800 frames.
    EXPECT_EQ(replayed.report["frames"], 10800);
    EXPECT_EQ(replayed.report["run"], recorded.report["run"]);
    EXPECT_EQ(replayed.report["gameStates"], recorded.report["gameStates"]);
    EXPECT_TRUE(replayed.report["errors"].empty()) << replayed.report["errors"].dump(1);
    // The replay played in a folder of its own: the recorded run's save is as that run left it.
    EXPECT_EQ(replayed.report["save"], recorded.report["save"]);
}

TEST(Replay, ARunThatStartsFromASaveAndScriptedSettingsReplaysFromThem)
{
    const std::string dir = folder("from_a_save");
    // A first run leaves a save and settings behind; the second starts from them, with a script.
    ASSERT_EQ(record(dir, "--seed 2 --seconds 40").exit_code, 0);
    // The stream is a temporary, closed at the end of this statement, so the script is fully on
    // disk before the game starts. Its frames 700 to 721 fall inside the 20-second run, which has
    // 1200.
    std::ofstream(dir + "/input.json") << R"({"settings": {"MusicVolume": 0.25}, "steps": [
        {"frame": 700, "call": "GameManager.AddCoin", "arg": 25},
        {"frame": 720, "key": "Escape", "down": true}, {"frame": 721, "key": "Escape", "up": true}]})";
    GameRun recorded = record(dir, "--seed 2 --seconds 20 --input " + dir + "/input.json");
    ASSERT_EQ(recorded.exit_code, 0) << recorded.output;
    // Read after the recorded run and before the replay. The comparison at the end then shows
    // whether the replay wrote into the recorded run's folder.
    const std::string save_before = slurp(dir + "/data/gmD");
    GameRun replayed = game(dir, "replayed", "--headless --replay " + dir + "/run.rec");
    EXPECT_EQ(replayed.exit_code, 0) << replayed.output;
    EXPECT_TRUE(every_hash_equal(replayed)) << replayed.output;
    EXPECT_EQ(slurp(dir + "/data/gmD"), save_before);
}

TEST(Replay, AChangedAssetValueFailsAtItsFirstAffectedFrameAndNamesTheObject)
{
    const std::string dir = folder("changed_asset");
    GameRun recorded = record(dir, "--seed 4 --seconds 15");
    ASSERT_EQ(recorded.exit_code, 0) << recorded.output;
    int run_scene_frame = -1;
    // Takes the first time the scene with build index 2 was entered and ignores later visits,
    // because the changed value has its first effect there. The -1 marks that none was found yet.
    for (const json& s : recorded.report["scenes"])
        if (s["buildIndex"] == 2 && run_scene_frame < 0)
            run_scene_frame = s["frame"];
    ASSERT_GT(run_scene_frame, 0) << recorded.report["scenes"].dump();

    // The player's aim speed: a field of the player's car, read from the run scene's first frame.
    fs::copy(std::string(GW_SOURCE_DIR) + "/assets", dir + "/assets", fs::copy_options::recursive);
    // The edit is made in the copied assets, so the source tree and the tests that read it are
    // left alone. The recording above was made with the unchanged value.
    const std::string car = dir + "/assets/prefabs/player_car.json";
    std::string text = slurp(car);
    const size_t at = text.find("\"aimMoveSpeed\": 90");
    ASSERT_NE(at, std::string::npos);
    // The replaced text is 18 characters long and so is the new one; only the value goes from 90
    // to 91.
    text.replace(at, 18, "\"aimMoveSpeed\": 91");
    std::ofstream(car, std::ios::trunc) << text;

    GameRun replayed = game(dir, "replayed",
                            "--headless --replay " + dir + "/run.rec --assets " + dir + "/assets");
    // A replay that runs but differs ends with code 3, which tells it apart from the 0 of an equal
    // one.
    EXPECT_EQ(replayed.exit_code, 3) << replayed.output;
    // The space after the number matters: without it, frame 12 would also match a message about
    // frame 120. The object's path below ends in a space for the same reason.
    EXPECT_NE(
        replayed.output.find("the state differs at frame " + std::to_string(run_scene_frame) + " "),
        std::string::npos)
        << replayed.output;
    EXPECT_NE(replayed.output.find("first differing object: /Fight/PlayerCar "), std::string::npos)
        << replayed.output;
    EXPECT_FALSE(every_hash_equal(replayed));
}

TEST(Replay, AWindowedRunReplaysHeadless)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xvfb-run";
    const std::string dir = folder("windowed");
    // Mesa's driver leaks once unloaded, which no suppression can name.
    const std::string window = "env -u SDL_VIDEODRIVER ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 "
                               "xvfb-run -a -s '-screen 0 1280x720x24' ";
    // Calls game() directly because record() always adds --headless, which would defeat the test.
    GameRun recorded = game(
        dir, "recorded",
        "--autoplay --frames 400 --data-dir " + dir + "/data --record " + dir + "/run.rec", window);
    ASSERT_EQ(recorded.exit_code, 0) << recorded.output;
    // Guards against a run that silently fell back to no window. It would replay equally well and
    // prove nothing about windowed recordings.
    ASSERT_TRUE(recorded.report.contains("presentMs")) << "the run was not in a window";
    GameRun replayed = game(dir, "replayed", "--headless --replay " + dir + "/run.rec");
    EXPECT_EQ(replayed.exit_code, 0) << replayed.output;
    EXPECT_TRUE(every_hash_equal(replayed)) << replayed.output;
    // The window's own frame times played back, not the headless dt.
    EXPECT_EQ(replayed.report["gameSeconds"], recorded.report["gameSeconds"]);
}

// Two sorts of refusal share the table: bytes that are no good recording, and a good recording
// given with an option that contradicts it. Both must stop the program before it writes a report.
TEST(Replay, DamagedFilesAndClashingOptionsAreRefusedBeforeAnySceneRuns)
{
    const std::string dir = folder("refused");
    ASSERT_EQ(record(dir, "--seed 1 --frames 30").exit_code, 0);
    const std::string good = slurp(dir + "/run.rec");
    std::string wrong_version = good;
    // Byte 8 is the lowest byte of the version number, so the file now claims version 9 and is
    // otherwise intact.
    wrong_version[8] = 9;
    struct Case
    {
        std::string name, bytes, args, message;
    };
    // The option cases use the undamaged bytes, so only the options can cause the refusal. The
    // garbage literal is split after \x7f because the E that follows is a hex digit and would be
    // read as part of the escape.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "", "truncated"},
        {"garbage",
         "\x7f"
         "ELF not a recording at all",
         "", "not a replay file"},
        {"version", wrong_version, "", "version 9 is not supported"},
        {"seed", good, "--seed 3", "--seed excludes --replay"},
        {"record", good, "--record " + dir + "/again.rec", "--record excludes --replay"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = dir + "/" + c.name + ".rec";
        std::ofstream(file, std::ios::binary) << c.bytes;
        GameRun r = game(dir, c.name, "--headless --replay " + file + " " + c.args);
        EXPECT_NE(r.exit_code, 0);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        // Empty `args` means the fault lies in the file, and then the message has to name it. A
        // clash of options is not about the file, so its name is not asked for.
        if (c.args.empty())
        {
            EXPECT_NE(r.output.find(file), std::string::npos) << "names the file: " << r.output;
        }
        // game() removed any older report under this tag, so an object here could only come from
        // this run.
        EXPECT_FALSE(r.report.is_object()) << "a scene ran";
    }
}
} // namespace

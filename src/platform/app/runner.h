// The program's entry: command line, data folder, the first scene, the frame loop over the
// headless or window backend, scripted input and the report.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform
{
class World;

// Bounds of a run's length on the command line (beyond any run anyone waits for).
inline constexpr long long kMaxFrames = 1'000'000'000'000;
inline constexpr double kMaxSeconds = 1e9;

struct RunOptions
{
    bool headless = false;
    uint64_t seed = 1;
    long long frames = -1;
    double seconds = -1;
    bool autoplay = false;
    int scene = 0;
    std::string input;
    std::string report;
    std::string screenshot;
    double screenshot_at = 0;        // game seconds
    long long screenshot_frame = -1; // or this frame, when set
    std::string audio_out;           // WAV file of the game's mix
    std::string record;              // write the run's input and state hashes here
    std::string replay;              // play this recording back and compare its hashes
    std::string data_dir;
    std::string assets;
    double dt = 1.0 / 60.0;
    int width = 1280, height = 720;
    bool progress = false;
    bool dev = false; // developer tools in a release build
};

// True while the run was asked to let the bot play (the bot reads it).
bool autoplay_requested();
// True in a debug build, or when --dev asked for the developer tools (fps label, panels).
bool developer_mode();
void set_developer_mode(bool on); // what --dev sets; tests set it too
// The game's own Quit: the run ends after this frame, as when the window is closed.
void request_quit();
bool quit_requested();
// The assets folder of the run (what --assets names, else the one beside the program): read-only
// and the same for every world of the process, so it is not a service.
const std::string& assets_folder();
void set_assets_folder(std::string folder); // a world built without run() (benchmarks)
// The bot (a game library) plugs in here; it runs before each frame's input sampling.
void set_autoplay_driver(std::function<void(World&)> driver);

// Exit codes beyond 0 (done) and 1 (a fault): 2 for a command line or file that cannot be
// carried out, 3 for a replay whose state differs from its recording.
inline constexpr int kExitRefused = 2;
inline constexpr int kExitReplayDiffers = 3;

int run(const RunOptions& options);
int run_main(int argc, char** argv);
} // namespace platform

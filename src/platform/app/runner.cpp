// Index: [SECTION] Command line, [SECTION] Headless backend, [SECTION] The run
#include "platform/app/runner.h"

#include "platform/anim/clip.h"
#include "platform/app/backend.h"
#include "platform/app/build_info.h"
#include "platform/app/memory_log.h"
#include "platform/app/replay.h"
#include "platform/app/report.h"
#include "platform/app/run_stats.h"
#include "platform/app/scene_refusal.h"
#include "platform/app/script.h"
#include "platform/app/window.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/disk_writer.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_format.h"
#include "platform/data/settings_store.h"
#include "platform/physics/layer_mask.h"
#include "platform/render/gl.h"
#include "platform/ui/font.h"
#include "platform/ui/icons.h"
#include "platform/ui/interface.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <unistd.h>

namespace platform
{
namespace
{
bool g_autoplay = false;
bool g_dev = false;
bool g_quit = false;
std::string g_assets;
std::function<void(World&)>& autoplay_driver()
{
    static std::function<void(World&)> d;
    return d;
}
BackendFactory& window_factory()
{
    static BackendFactory f;
    return f;
}
BackendFactory& offscreen_factory()
{
    static BackendFactory f;
    return f;
}

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}
const Clock::time_point g_process_start = Clock::now();
constexpr int kLoaderScene = 0;
constexpr int kMainMenuScene = 1; // the first frame shown to the player: firstFrameSeconds

std::string executable_dir()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : p.parent_path().string();
}

// [SECTION] Headless backend
class HeadlessBackend final : public FrameBackend
{
public:
    HeadlessBackend(int w, int h, double dt) : w_(w), h_(h), dt_(dt) {}
    bool attach(World&) override { return true; }
    bool pump(World&) override { return true; }
    double present(World&) override { return dt_; }
    bool screenshot(World&, const std::string& path) override
    {
        log_error("cannot write " + path + ": this build has no offscreen renderer");
        return false;
    }
    int width() const override { return w_; }
    int height() const override { return h_; }

private:
    int w_, h_;
    double dt_;
};

// A replay's own data folder, filled with what the recorded run found in its folder, and gone
// after the run: a replay never reads or changes the player's save.
class ReplayFolder
{
public:
    ~ReplayFolder()
    {
        if (path_.empty())
            return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    bool make(const ReplayHeader& header, std::string& error)
    {
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "getaway-replay-XXXXXX").string();
        if (ec || !mkdtemp(pattern.data()))
        {
            error = "cannot create a folder for the replay's data: " + std::string(strerror(errno));
            return false;
        }
        path_ = pattern;
        auto put = [&](const std::string& name, const std::string& bytes) {
            std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
            out << bytes;
            if (!out)
                error = "cannot write " + path_ + "/" + name;
            return static_cast<bool>(out);
        };
        for (const auto& [name, bytes] : header.files)
            if (!put(name, bytes))
                return false;
        return put(std::string(settings_file_name), header.settings);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

bool has_display()
{
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}
} // namespace

void set_window_backend_factory(BackendFactory f)
{
    window_factory() = std::move(f);
}
void set_offscreen_backend_factory(BackendFactory f)
{
    offscreen_factory() = std::move(f);
}
std::unique_ptr<FrameBackend> make_window_backend(const BackendOptions& o)
{
    return window_factory() ? window_factory()(o) : nullptr;
}
std::unique_ptr<FrameBackend> make_offscreen_backend(const BackendOptions& o)
{
    return offscreen_factory() ? offscreen_factory()(o) : nullptr;
}

const std::string& assets_folder()
{
    return g_assets;
}

void set_assets_folder(std::string folder)
{
    g_assets = std::move(folder);
}

bool autoplay_requested()
{
    return g_autoplay;
}

bool developer_mode()
{
#ifndef NDEBUG
    return true;
#else
    return g_dev;
#endif
}

void set_developer_mode(bool on)
{
    g_dev = on;
}

void request_quit()
{
    g_quit = true;
}

bool quit_requested()
{
    return g_quit;
}

void set_autoplay_driver(std::function<void(World&)> driver)
{
    autoplay_driver() = std::move(driver);
}

// [SECTION] The run
namespace
{
constexpr int kRunOn = -1; // a step of the run went through: go on to the next

// What a run reads and settles before its world exists: the options (a replay's own), the input
// script, the assets and the data folder.
struct RunLaunch
{
    Clock::time_point start = Clock::now();
    RunOptions opt;
    bool replaying = false;
    ReplayPlayer player;
    InputScript script;
    std::string assets;
    std::optional<AssetLibrary> library;
    ReplayFolder replay_folder;
    std::string log_file;
};

// What lives beside the world, made after it and gone before it.
struct RunSession
{
    explicit RunSession(AssetLibrary& library) : refusals(library) {}
    ReportLog log_lines;
    ReplayRecorder recorder;
    ReplayHeader recorder_header;
    SceneRefusals refusals;
    WindowLimits limits;
    std::unique_ptr<FrameBackend> backend;
    bool headless = false;
    // The sound device opens after the first frame the player sees past the loader: opening it
    // (or failing to, with no sound card) can take a tenth of a second that the first picture
    // need not wait for. Until then the voices move on silently at the game's pace.
    bool audio_device_due = false;
    Json scenes = Json::array();
    FrameStats frame_ms;
    FrameStats present_ms;
    double first_menu_frame_seconds = -1;
};

int refuse(const std::string& error, int code)
{
    std::fprintf(stderr, "getaway: %s\n", error.c_str());
    return code;
}

// What the command line names is checked before anything is written or any scene runs. The data
// folder is settled in `services` before a world is built on them.
int prepare(RunLaunch& l, Services& services)
{
    RunOptions& opt = l.opt;
    // A replay takes the run's settings from its file, read whole and checked before anything.
    l.replaying = !opt.replay.empty();
    if (l.replaying)
    {
        std::string error;
        if (!l.player.load(opt.replay, error))
            return refuse(error, kExitRefused);
        const ReplayHeader& h = l.player.header();
        if (h.build_version != build_version() || h.build_commit != build_commit())
            log_warning("replay: recorded by getaway " + h.build_version + " (commit " +
                        h.build_commit + "), this is " + build_version() + " (commit " +
                        build_commit() + "): hashes may differ for that alone");
        opt.seed = h.seed;
        opt.scene = h.scene;
        opt.autoplay = h.autoplay; // what the game reads; the recorded input plays, not the bot
        opt.dt = h.dt;
        opt.width = h.width;
        opt.height = h.height;
        opt.frames = static_cast<long long>(l.player.frames());
        opt.seconds = -1;
    }
    g_autoplay = opt.autoplay;
    g_quit = false;
    set_developer_mode(opt.dev);
    if (opt.autoplay && !autoplay_driver())
        log_warning("--autoplay: this build has no bot");
    install_window_backends(); // window and offscreen backends, and the scripted click

    if (!opt.input.empty())
    {
        std::string error;
        if (!l.script.load_file(opt.input, error))
            return refuse(error, 2);
    }
    l.assets = opt.assets.empty() ? executable_dir() + "/assets" : opt.assets;
    g_assets = l.assets;
    AssetLibrary& library = l.library.emplace(l.assets);
    std::vector<std::string> errors;
    if (!library.read_build_list(errors))
    {
        for (const std::string& e : errors)
            std::fprintf(stderr, "getaway: %s\n", e.c_str());
        return 1;
    }
    if (opt.scene >= library.scene_count())
    {
        std::fprintf(stderr, "getaway: %s %d: no scene with build index %d (the build has %d)\n",
                     l.replaying ? "the replay's scene" : "--scene", opt.scene, opt.scene,
                     library.scene_count());
        return 2;
    }

    // The data folder: the log file, the settings store and the save live there.
    if (l.replaying)
    {
        std::string error;
        if (!l.replay_folder.make(l.player.header(), error))
            return refuse(error, 1);
        services.set_data_folder(l.replay_folder.path());
    }
    else if (!opt.data_dir.empty())
        services.set_data_folder(opt.data_dir);
    if (!services.ensure_data_folder())
        return refuse("cannot create the data folder " + services.data_folder(), 1);
    const std::string& folder = services.data_folder();
    l.log_file = folder + "/getaway.log";
    set_log_file(l.log_file);
    // Baked glyph and icon atlases and linked GL programs: a faster next launch.
    const std::string cache = folder + "/cache";
    set_font_cache_folder(cache);
    gl::set_program_cache_folder(cache);
    services.icons().set_cache_folder(cache);
    return kRunOn;
}

// The world's seed, log lines, recording header, scenes, clips and layers.
int set_up_world(RunLaunch& l, World& world, RunSession& s)
{
    const RunOptions& opt = l.opt;
    world.random().set_seed(opt.seed);
    set_log_recorder([&world, &log_lines = s.log_lines](LogLevel, std::string_view text) {
        log_lines.add(world.time().frame(), std::string(text));
    });
    Services& services = world.services();
    l.script.apply_settings(services);
    if (!opt.record.empty())
    {
        ReplayHeader h;
        h.build_version = build_version();
        h.build_commit = build_commit();
        h.seed = opt.seed;
        h.scene = opt.scene;
        h.autoplay = opt.autoplay;
        h.dt = opt.dt;
        h.settings = format_settings(services.settings().all());
        snapshot_data_folder(services.data_folder(), h);
        // The window's size is known once it is open: written with the header then.
        s.recorder_header = std::move(h);
    }
    install_scene_builder(
        world, *l.library,
        [&refusals = s.refusals](World& w, int index, const std::vector<std::string>& f) {
            refusals.refused(w, index, f);
        });
    services.clips().set_assets_dir(l.assets);
    set_clip_folder(l.assets + "/anim");
    // An assets folder without icons draws sprites only; a damaged icon file stops the start.
    IconSet& icons = services.icons();
    if (std::string icon_error; !icons.use_file(l.assets + "/icons.json", icon_error))
        return refuse(icon_error, 1);
    // The project settings, read once for the physics, the window and the sound.
    const std::string project_path = l.assets + "/project.json";
    Json project;
    std::string error;
    if (!read_settings_file(project_path, project, error) ||
        !load_project_layers(project, project_path, services.layers(), error) ||
        !load_window_limits(project, project_path, s.limits, error) ||
        !load_limiter_settings(project, project_path, AudioSystem::of(world).mixer(), error))
        return refuse(error, 1);
    return kRunOn;
}

// A window unless headless; headless screenshots need the offscreen renderer. Then the sound
// file, the screen size and the recording, which needs that size.
int start_backend(const RunLaunch& l, World& world, RunSession& s)
{
    const RunOptions& opt = l.opt;
    BackendOptions bo;
    bo.width = opt.width;
    bo.height = opt.height;
    bo.min_width = s.limits.min_width;
    bo.min_height = s.limits.min_height;
    bo.assets_dir = l.assets;
    s.headless = opt.headless;
    if (!s.headless)
    {
        if (!has_display())
        {
            log_warning("no display found: running headless");
            s.headless = true;
        }
        else if (!(s.backend = make_window_backend(bo)))
        {
            log_warning("the window could not be opened: running headless");
            s.headless = true;
        }
    }
    if (s.headless && !opt.screenshot.empty())
    {
        bo.offscreen = true;
        s.backend = make_offscreen_backend(bo);
    }
    if (!s.backend)
        s.backend = std::make_unique<HeadlessBackend>(opt.width, opt.height, opt.dt);
    if (!s.backend->attach(world))
    {
        log_warning("the renderer could not start: running headless");
        s.backend = std::make_unique<HeadlessBackend>(opt.width, opt.height, opt.dt);
    }
    s.audio_device_due = !s.headless;
    if (!opt.audio_out.empty())
    {
        std::string error;
        if (!AudioSystem::of(world).output().start_wav(opt.audio_out, error))
            return refuse(error, 1);
    }
    world.subsystem<InterfaceEvents>(); // pointer presses reach buttons, with or without a window
    Screen& screen = world.services().screen();
    screen.width = s.backend->width();
    screen.height = s.backend->height();
    if (l.replaying)
        s.backend->ignore_input();
    if (!opt.record.empty())
    {
        s.recorder_header.windowed = !s.headless;
        s.recorder_header.width = screen.width;
        s.recorder_header.height = screen.height;
        std::string error;
        if (!s.recorder.open(opt.record, s.recorder_header, error))
            return refuse(error, 1);
        s.recorder.attach(world);
    }
    return kRunOn;
}

// The frame loop, from the first scene to the frame limit, a quit or a refused scene.
void play(RunLaunch& l, World& world, RunSession& s)
{
    const RunOptions& opt = l.opt;
    s.refusals.set_windowed(!s.headless);
    world.on_scene_loaded = [&world, &s](int index) {
        s.refusals.loaded(index);
        s.scenes.push_back({{"frame", world.time().frame()},
                            {"time", world.time().time()},
                            {"realTime", seconds_since(g_process_start)},
                            {"buildIndex", index}});
    };
    world.before_input_sample = [&world, &l] {
        if (l.replaying)
        {
            l.player.feed(world, world.time().frame());
            return;
        }
        l.script.apply_due(world);
        if (l.opt.autoplay && autoplay_driver())
            autoplay_driver()(world);
    };
    world.after_frame = [&world, &l] { l.script.check_watches(world); };

    // A second game on this folder says so, then plays.
    disk_writer().claim(world.services().data_folder());
    world.load_scene_now(opt.scene);

    long long max_frames = opt.frames;
    if (max_frames < 0 && opt.seconds >= 0)
        max_frames = static_cast<long long>(std::ceil(opt.seconds / opt.dt - 1e-9));
    MemoryLog memory_log; // a bot's run is how the game is soaked: its memory is logged
    bool shot_taken = opt.screenshot.empty();
    double next_progress = 5;
    double dt = opt.dt;
    FrameBackend& backend = *s.backend;
    for (long long f = 0; (max_frames < 0 || f < max_frames) && !s.refusals.ends_run(); ++f)
    {
        Clock::time_point frame_start = Clock::now();
        if (!backend.pump(world))
            break;
        const int scene = world.active_scene();
        // A replay runs each frame on the recorded real dt, headless or in a window.
        const double frame_dt = l.replaying ? l.player.dt(static_cast<uint64_t>(f))
                                            : (s.headless ? opt.dt : (backend.paused() ? 0.0 : dt));
        if (l.replaying)
            l.player.before_frame(world, static_cast<uint64_t>(f));
        else if (s.recorder.is_open())
            s.recorder.before_frame(world);
        Clock::time_point t0 = Clock::now();
        world.frame(frame_dt);
        s.frame_ms.add(seconds_since(t0) * 1000.0);
        if (opt.autoplay)
            memory_log.after_frame(world);
        if (s.recorder.is_open())
            s.recorder.after_frame(world, frame_dt);
        if (l.replaying && !l.player.after_frame(world, static_cast<uint64_t>(f)))
            break;
        if (!shot_taken &&
            (opt.screenshot_frame >= 0
                 ? world.time().frame() >= static_cast<uint64_t>(opt.screenshot_frame)
                 : world.time().time() + 1e-9 >= opt.screenshot_at))
        {
            shot_taken = true;
            if (backend.screenshot(world, opt.screenshot))
                log_info("screenshot written to " + opt.screenshot);
        }
        dt = backend.present(world);
        if (!s.headless)
            s.present_ms.add(seconds_since(frame_start) * 1000.0);
        if (scene == kMainMenuScene && s.first_menu_frame_seconds < 0)
            s.first_menu_frame_seconds = seconds_since(g_process_start);
        if (s.audio_device_due && scene != kLoaderScene)
        {
            s.audio_device_due = false;
            AudioSystem::of(world).open_device(); // logs and stays silent when there is no device
        }
        if (opt.progress && world.time().time() >= next_progress)
        {
            next_progress += 5;
            std::printf("getaway: frame %llu, %s of game time, scene %d\n",
                        static_cast<unsigned long long>(world.time().frame_count()),
                        format_minutes_seconds(static_cast<float>(world.time().time())).c_str(),
                        world.active_scene());
            std::fflush(stdout);
        }
        if (l.script.quit_requested() || g_quit)
            break;
    }
    if (!shot_taken)
        log_warning(opt.screenshot_frame >= 0
                        ? "the run ended before the screenshot frame " +
                              std::to_string(opt.screenshot_frame)
                        : "the run ended before the screenshot time " +
                              format_general(static_cast<float>(opt.screenshot_at)));
}

// Everything the game changed goes to disk before the process ends (and before the report reads
// the save back); then the recording, the replay's verdict and the sound file. The exit code.
int finish(RunLaunch& l, World& world, RunSession& s)
{
    disk_writer().flush();
    int exit_code = 0;
    if (std::string error; !s.recorder.finish(world, error))
        exit_code = refuse(error, 1);
    if (l.replaying)
    {
        std::string failure = l.player.failure();
        if (failure.empty() && world.time().frame_count() < l.player.frames())
            failure = "replay " + l.opt.replay + ": the run ended after " +
                      std::to_string(world.time().frame_count()) + " of the recording's " +
                      std::to_string(l.player.frames()) + " frames";
        if (!failure.empty())
        {
            log_error(failure); // on standard error and in the report's log
            exit_code = kExitReplayDiffers;
        }
    }
    if (std::string error; !AudioSystem::of(world).output().finish_wav(error))
        exit_code = refuse(error, 1);
    if (s.refusals.fatal())
    {
        for (const std::string& e : s.refusals.faults())
            std::fprintf(stderr, "getaway: %s\n", e.c_str());
        exit_code = 1;
    }
    return exit_code;
}

// The --report file; false when it cannot be written.
bool write_report(const RunLaunch& l, World& world, const RunSession& s)
{
    const RunOptions& opt = l.opt;
    Json report;
    report["seed"] = opt.seed;
    report["dt"] = opt.dt;
    report["frames"] = world.time().frame_count();
    report["gameSeconds"] = world.time().time();
    report["realSeconds"] = seconds_since(l.start);
    report["scenes"] = s.scenes;
    report["frameMs"] = s.frame_ms.to_json();
    if (!s.headless)
        report["presentMs"] = s.present_ms.to_json();
    if (s.first_menu_frame_seconds >= 0)
        report["firstFrameSeconds"] = s.first_menu_frame_seconds;
    report["settings"] = world.services().settings().to_json();
    report["inspect"] = l.script.records();
    fill_report_sections(world, report);
    Json faults = Json::array();
    for (const Fault& f : world.faults())
        faults.push_back(f.text);
    report["errors"] = faults;
    report["log"] = s.log_lines.to_json(l.log_file);
    std::ofstream out(opt.report, std::ios::binary | std::ios::trunc);
    // A settings text may hold invalid UTF-8: replace it rather than lose the report.
    out << report.dump(1, ' ', false, Json::error_handler_t::replace) << '\n';
    if (out)
        return true;
    std::fprintf(stderr, "getaway: cannot write the report %s\n", opt.report.c_str());
    return false;
}
} // namespace

int run(const RunOptions& options)
{
    RunLaunch launch;
    launch.opt = options;
    Services services;
    if (int code = prepare(launch, services); code != kRunOn)
        return code;
    World world{services};
    RunSession session(*launch.library);
    int code = set_up_world(launch, world, session);
    if (code == kRunOn)
        code = start_backend(launch, world, session);
    if (code == kRunOn)
    {
        play(launch, world, session);
        code = finish(launch, world, session);
        if (!launch.opt.report.empty() && !write_report(launch, world, session))
            code = 1;
    }
    set_log_recorder({});
    return code;
}

// [SECTION] Command line
namespace
{
// A number in [lo, hi] written whole (no unit, no trailing text), finite for floats.
template <class T> bool parse_in_range(const std::string& text, T lo, T hi, T& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    if (ec != std::errc() || ptr != end)
        return false;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(out))
            return false;
    return out >= lo && out <= hi;
}

// Checks the option's text before CLI11 converts it, with a message that says what fits.
template <class T> CLI::Validator in_range(T lo, T hi, std::string expected)
{
    return CLI::Validator(
        [lo, hi, expected](std::string& text) -> std::string {
            T value{};
            if (parse_in_range(text, lo, hi, value))
                return {};
            return "expected " + expected + ", got \"" + text + "\"";
        },
        "");
}

bool parse_size(const std::string& text, int& w, int& h)
{
    size_t x = text.find('x');
    return x != std::string::npos && parse_in_range(text.substr(0, x), 16, 16384, w) &&
           parse_in_range(text.substr(x + 1), 16, 16384, h);
}

std::string version_text()
{
    std::string commit = build_commit();
    return std::string("getaway ") + build_version() +
           (commit.empty() ? std::string() : " (commit " + commit + ")");
}
} // namespace

int run_main(int argc, char** argv)
{
    RunOptions o;
    CLI::App app{"getaway: a car-combat action game"};
    app.get_formatter()->column_width(24);
    std::string size;
    auto* frames = app.add_option("--frames", o.frames, "stop after this many frames")
                       ->option_text("N")
                       ->check(in_range<long long>(0, kMaxFrames, "a frame count >= 0"));
    auto* seconds = app.add_option("--seconds", o.seconds, "stop after this many seconds of frames")
                        ->option_text("S")
                        ->check(in_range<double>(0, kMaxSeconds, "seconds >= 0"));
    frames->excludes(seconds);
    app.add_flag("--headless", o.headless, "run without a window at a fixed dt");
    app.add_option("--seed", o.seed, "random seed (reproducible runs)")
        ->option_text("N")
        ->check(in_range<uint64_t>(0, UINT64_MAX, "an integer from 0 to 2^64-1"));
    app.add_flag("--autoplay", o.autoplay, "let the bot play");
    app.add_option("--scene", o.scene, "build index of the first scene (default 0, the loader)")
        ->option_text("I")
        ->check(in_range<int>(0, 1 << 20, "a build index >= 0"));
    app.add_option("--input", o.input, "JSON script of input steps")
        ->option_text("FILE")
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    app.add_option("--report", o.report, "write a JSON summary here at exit")->option_text("FILE");
    auto* shot = app.add_option("--screenshot", o.screenshot,
                                "write a PNG of the frame at --at or --at-frame")
                     ->option_text("FILE");
    auto* at = app.add_option("--at", o.screenshot_at,
                              "game seconds of the screenshot (scaled time: slow motion "
                              "moves it later)")
                   ->option_text("S")
                   ->needs(shot)
                   ->check(in_range<double>(0, kMaxSeconds, "seconds >= 0"));
    app.add_option("--at-frame", o.screenshot_frame,
                   "frame of the screenshot (the first frame is 0)")
        ->option_text("N")
        ->needs(shot)
        ->excludes(at)
        ->check(in_range<long long>(0, kMaxFrames, "a frame number >= 0"));
    app.add_option("--audio-out", o.audio_out, "write the game's audio mix to this WAV file")
        ->option_text("FILE");
    app.add_option("--data-dir", o.data_dir, "data folder (default $XDG_DATA_HOME/getaway)")
        ->option_text("DIR");
    app.add_option("--assets", o.assets, "assets folder (default: assets/ beside the program)")
        ->option_text("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
    app.add_option("--dt", o.dt, "headless frame time in seconds (default 1/60)")
        ->option_text("S")
        ->check(in_range<double>(1e-4, 1.0 / 3.0, "seconds from 0.0001 to 0.3333"));
    app.add_option("--size", size, "headless screen size (default 1280x720)")
        ->option_text("WxH")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                int w = 0, h = 0;
                return parse_size(text, w, h)
                           ? std::string()
                           : "expected WxH from 16x16 to 16384x16384, e.g. 1280x720, got \"" +
                                 text + "\"";
            },
            ""));
    auto* record = app.add_option("--record", o.record,
                                  "write the run's input and per-frame state hashes to FILE")
                       ->option_text("FILE");
    auto* replay =
        app.add_option("--replay", o.replay,
                       "play a recording back; exit 3 at the first frame whose state differs")
            ->option_text("FILE")
            ->check(CLI::Validator(CLI::ExistingFile).description(""));
    // The recording says how its run went; a replay takes none of that from the command line.
    for (const char* name : {"--seed", "--scene", "--dt", "--size", "--frames", "--seconds",
                             "--input", "--autoplay", "--data-dir"})
        replay->excludes(app.get_option(name));
    replay->excludes(record);
    app.add_flag("--progress", o.progress, "print progress lines while running");
    app.add_flag("--dev", o.dev, "show the developer tools (fps label) in a release build");
    app.set_version_flag("--version", version_text(), "print the version and exit");
    try
    {
        app.parse(argc, argv);
        if (!size.empty())
            parse_size(size, o.width, o.height);
        for (const auto& [name, path] : {std::pair{"--report", &o.report},
                                         {"--record", &o.record},
                                         {"--screenshot", &o.screenshot},
                                         {"--audio-out", &o.audio_out}})
        {
            std::error_code ec;
            std::filesystem::path folder = std::filesystem::path(*path).parent_path();
            if (!path->empty() && !folder.empty() && !std::filesystem::is_directory(folder, ec))
                throw CLI::ValidationError(name, "no folder " + folder.string() + " to write " +
                                                     *path + " into");
        }
    }
    catch (const CLI::ParseError& e)
    {
        return app.exit(e);
    }
    return run(o);
}
} // namespace platform

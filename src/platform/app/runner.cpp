// Index: [SECTION] Command line, [SECTION] Headless backend, [SECTION] The run
#include "platform/app/runner.h"

#include "platform/anim/clip.h"
#include "platform/app/backend.h"
#include "platform/app/report.h"
#include "platform/app/run_stats.h"
#include "platform/app/script.h"
#include "platform/app/window.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/data_folder.h"
#include "platform/data/scene_loader.h"
#include "platform/data/services.h"
#include "platform/data/settings_store.h"
#include "platform/physics/layer_mask.h"
#include "platform/ui/interface.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace platform
{
namespace
{
bool g_autoplay = false;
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

bool autoplay_requested()
{
    return g_autoplay;
}

void set_autoplay_driver(std::function<void(World&)> driver)
{
    autoplay_driver() = std::move(driver);
}

// [SECTION] The run
int run(const RunOptions& opt)
{
    const Clock::time_point run_start = Clock::now();
    g_autoplay = opt.autoplay;
    if (opt.autoplay && !autoplay_driver())
        log_warning("--autoplay: this build has no bot");
    install_window_backends(); // window and offscreen backends, and the scripted click

    // Data folder first: the log file, the settings store and the save live there.
    if (!opt.data_dir.empty())
        set_data_folder(opt.data_dir);
    if (!ensure_data_folder())
    {
        std::fprintf(stderr, "getaway: cannot create the data folder %s\n", data_folder().c_str());
        return 1;
    }
    const std::string log_file = data_folder() + "/getaway.log";
    set_log_file(log_file);

    World world;
    world.random().set_seed(opt.seed);
    ReportLog log_lines;
    set_log_recorder([&](LogLevel, std::string_view text) {
        log_lines.add(world.time().frame_count(), std::string(text));
    });

    InputScript script;
    if (!opt.input.empty())
    {
        std::string error;
        if (!script.load_file(opt.input, error))
        {
            std::fprintf(stderr, "getaway: %s\n", error.c_str());
            set_log_recorder({});
            return 2;
        }
        script.apply_settings();
    }

    std::string assets = opt.assets.empty() ? executable_dir() + "/assets" : opt.assets;
    AssetLibrary library(assets);
    std::vector<std::string> errors;
    if (!library.read_build_list(errors))
    {
        for (const std::string& e : errors)
            std::fprintf(stderr, "getaway: %s\n", e.c_str());
        set_log_recorder({});
        return 1;
    }
    install_scene_builder(world, library);
    AudioClipLibrary::shared().set_assets_dir(assets);
    set_clip_folder(assets + "/anim");
    std::string layer_error;
    if (!load_project_layers(assets + "/project.json", layer_error))
    {
        std::fprintf(stderr, "getaway: %s\n", layer_error.c_str());
        set_log_recorder({});
        return 1;
    }

    // Backend: a window unless headless; headless screenshots need the offscreen renderer.
    BackendOptions bo;
    bo.width = opt.width;
    bo.height = opt.height;
    bo.assets_dir = assets;
    std::unique_ptr<FrameBackend> backend;
    bool headless = opt.headless;
    if (!headless)
    {
        if (!has_display())
        {
            log_warning("no display found: running headless");
            headless = true;
        }
        else if (!(backend = make_window_backend(bo)))
        {
            log_warning("the window could not be opened: running headless");
            headless = true;
        }
    }
    if (headless && !opt.screenshot.empty())
    {
        bo.offscreen = true;
        backend = make_offscreen_backend(bo);
    }
    if (!backend)
        backend = std::make_unique<HeadlessBackend>(opt.width, opt.height, opt.dt);
    if (!backend->attach(world))
    {
        log_warning("the renderer could not start: running headless");
        backend = std::make_unique<HeadlessBackend>(opt.width, opt.height, opt.dt);
    }
    if (!headless)
        AudioSystem::of(world).open_device(); // logs and stays silent when there is no device
    world.subsystem<InterfaceEvents>(); // pointer presses reach buttons, with or without a window
    Screen::width = backend->width();
    Screen::height = backend->height();

    Json scenes = Json::array();
    world.on_scene_loaded = [&](int index) {
        scenes.push_back({{"frame", world.time().frame_count()},
                          {"time", world.time().time()},
                          {"realTime", seconds_since(g_process_start)},
                          {"buildIndex", index}});
    };
    world.before_input_sample = [&] {
        set_services_frame(world.time().frame_count() - 1); // analytics and haptics records
        script.apply_due(world);
        if (opt.autoplay && autoplay_driver())
            autoplay_driver()(world);
    };
    world.after_frame = [&] { script.check_watches(world); };

    world.load_scene_now(opt.scene);

    long long max_frames = opt.frames;
    if (max_frames < 0 && opt.seconds >= 0)
        max_frames = static_cast<long long>(std::ceil(opt.seconds / opt.dt - 1e-9));
    FrameStats frame_ms;
    bool shot_taken = opt.screenshot.empty();
    double next_progress = 5;
    double dt = opt.dt;
    for (long long f = 0; max_frames < 0 || f < max_frames; ++f)
    {
        if (!backend->pump(world))
            break;
        Clock::time_point t0 = Clock::now();
        world.frame(headless ? opt.dt : (backend->paused() ? 0.0 : dt));
        frame_ms.add(seconds_since(t0) * 1000.0);
        if (!shot_taken && world.time().time() + 1e-9 >= opt.screenshot_at)
        {
            shot_taken = true;
            if (backend->screenshot(world, opt.screenshot))
                log_info("screenshot written to " + opt.screenshot);
        }
        dt = backend->present(world);
        if (opt.progress && world.time().time() >= next_progress)
        {
            next_progress += 5;
            std::printf("getaway: frame %llu, %s of game time, scene %d\n",
                        static_cast<unsigned long long>(world.time().frame_count()),
                        format_minutes_seconds(static_cast<float>(world.time().time())).c_str(),
                        world.active_scene());
            std::fflush(stdout);
        }
        if (script.quit_requested())
            break;
    }
    if (!shot_taken)
        log_warning("the run ended before the screenshot time " +
                    format_general(static_cast<float>(opt.screenshot_at)));

    int exit_code = 0;
    if (!opt.report.empty())
    {
        Json report;
        report["seed"] = opt.seed;
        report["dt"] = opt.dt;
        report["frames"] = world.time().frame_count();
        report["gameSeconds"] = world.time().time();
        report["realSeconds"] = seconds_since(run_start);
        report["scenes"] = scenes;
        report["frameMs"] = frame_ms.to_json();
        report["settings"] = settings().to_json();
        report["inspect"] = script.records();
        fill_report_sections(world, report);
        Json faults = Json::array();
        for (const Fault& f : world.faults())
            faults.push_back(f.text);
        report["errors"] = faults;
        report["log"] = log_lines.to_json(log_file);
        std::ofstream out(opt.report, std::ios::binary | std::ios::trunc);
        // A settings text may hold invalid UTF-8: replace it rather than lose the report.
        out << report.dump(1, ' ', false, Json::error_handler_t::replace) << '\n';
        if (!out)
        {
            std::fprintf(stderr, "getaway: cannot write the report %s\n", opt.report.c_str());
            exit_code = 1;
        }
    }
    set_log_recorder({});
    return exit_code;
}

// [SECTION] Command line
int run_main(int argc, char** argv)
{
    RunOptions o;
    CLI::App app{"getaway: a car-combat action game"};
    std::string size;
    app.add_flag("--headless", o.headless, "run without a window at a fixed dt");
    app.add_option("--seed", o.seed, "random seed (reproducible runs)");
    auto* frames = app.add_option("--frames", o.frames, "stop after this many frames")
                       ->check(CLI::NonNegativeNumber);
    app.add_option("--seconds", o.seconds, "stop after this many seconds of frames")
        ->check(CLI::NonNegativeNumber)
        ->excludes(frames);
    app.add_flag("--autoplay", o.autoplay, "let the bot play");
    app.add_option("--scene", o.scene, "build index of the first scene")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--input", o.input, "JSON script of timed input steps")
        ->check(CLI::ExistingFile);
    app.add_option("--report", o.report, "write a JSON summary here at exit");
    auto* shot =
        app.add_option("--screenshot", o.screenshot, "write a PNG of the frame at --at seconds");
    app.add_option("--at", o.screenshot_at, "game seconds at which to take the screenshot")
        ->needs(shot)
        ->check(CLI::NonNegativeNumber);
    app.add_option("--data-dir", o.data_dir,
                   "persistent data folder (default $XDG_DATA_HOME/getaway)");
    app.add_option("--assets", o.assets, "assets folder (default: assets/ beside the program)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--dt", o.dt, "headless frame time in seconds")
        ->check(CLI::Range(1e-4, 1.0 / 3.0));
    app.add_option("--size", size, "headless screen size WxH (default 1280x720)");
    app.add_flag("--progress", o.progress, "print progress lines while running");
    try
    {
        app.parse(argc, argv);
        if (!size.empty())
        {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' ||
                w < 16 || h < 16 || w > 16384 || h > 16384)
                throw CLI::ValidationError("--size",
                                           "expected WxH, e.g. 1280x720, got \"" + size + "\"");
            o.width = w;
            o.height = h;
        }
    }
    catch (const CLI::ParseError& e)
    {
        return app.exit(e);
    }
    return run(o);
}
} // namespace platform

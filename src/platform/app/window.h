// The windowed (and offscreen) frame backend: an SDL window with a GL context, the renderer and
// interface joined to the world's frame, SDL events fed to the input state, F11 fullscreen, F12
// screenshot (into the data folder's screenshots/), a frame cap from targetFrameRate and the
// player's display settings, sound muted in the background, and time held while minimised.
#pragma once

#include "platform/app/backend.h"
#include "platform/input/sdl_input.h"

#include <chrono>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace platform
{
class GlSurface;
class InterfaceRenderer;
class Renderer;
struct Screen;

class WindowBackend final : public FrameBackend
{
public:
    // Null with the reason when no window or GL 3.3 context can be had.
    static std::unique_ptr<WindowBackend> create(const BackendOptions& options, std::string* error);
    ~WindowBackend() override;

    bool attach(World& world) override;
    bool pump(World& world) override;
    double present(World& world) override;
    bool screenshot(World& world, const std::string& path) override;
    int width() const override;
    int height() const override;
    // Only minimising holds the game's time: a scripted run under Xvfb may never have focus.
    bool paused() const override { return minimised_; }
    void ignore_input() override { feed_input_ = false; }

    GlSurface& surface() { return *surface_; }
    Renderer* renderer() const { return renderer_; }

private:
    WindowBackend() = default;
    void update_sizes();
    void apply_display(World& world);

    std::unique_ptr<GlSurface> surface_;
    std::unique_ptr<InterfaceRenderer> interface_;
    Renderer* renderer_ = nullptr;
    Screen* screen_ = nullptr; // the attached world's, which the window's size is written to
    SdlInput input_;
    bool minimised_ = false;
    bool feed_input_ = true;
    std::chrono::steady_clock::time_point last_present_{};
};

// The project's window settings ("window" in project.json): the smallest window the player may
// drag it to. Below it the interface's buttons no longer fit side by side, in either orientation.
struct WindowLimits
{
    using gw_record_tag = void;
    int min_width = 450; // window points
    int min_height = 450;
};
// Reads the record from the project file into `out`; a file without it keeps the defaults. False
// with a message naming the file and the field when it is malformed.
bool load_window_limits(const std::string& project_path, WindowLimits& out, std::string& error);
// The same from the project settings already read from `project_path` (null: no file).
bool load_window_limits(const nlohmann::json& project, const std::string& project_path,
                        WindowLimits& out, std::string& error);

// A PNG path in `folder` (created when missing) named by the local date and time, that no file
// holds yet: F12 screenshots never overwrite each other. Empty with the reason on a fault.
std::string new_screenshot_path(const std::string& folder, std::string* error);

// Registers the window and offscreen backends with the runner and the scripted click with the
// input script. Call once before run().
void install_window_backends();
} // namespace platform

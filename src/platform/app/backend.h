// How a run meets the outside: the headless backend (fixed dt, no window) or a window backend
// (the window room registers its factory). The runner drives either the same way.
#pragma once

#include "platform/core/screen.h"

#include <functional>
#include <memory>
#include <string>

namespace platform
{
class World;

struct BackendOptions
{
    int width = 1280;
    int height = 720;
    bool offscreen = false; // render without a display (headless screenshots)
    int min_width = 450;    // window points the player cannot shrink the window below
    int min_height = 450;
    std::string assets_dir;
};

class FrameBackend
{
public:
    virtual ~FrameBackend() = default;
    // Joins the world's frame (renderer subsystem, input feeding). False: cannot run.
    virtual bool attach(World& world) = 0;
    // Events of the platform before the frame; false when the player closed the window.
    virtual bool pump(World& world) = 0;
    // After the frame: show it (swap, frame cap). Returns seconds of real time since the last.
    virtual double present(World& world) = 0;
    // Writes a PNG of the last frame; false (with a logged reason) when it cannot.
    virtual bool screenshot(World& world, const std::string& path) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // True while the game's time must not advance (minimised, focus lost).
    virtual bool paused() const { return false; }
    // From now on the platform's input events stay out of the game (a replay feeds its own).
    virtual void ignore_input() {}
};

using BackendFactory = std::function<std::unique_ptr<FrameBackend>(const BackendOptions&)>;
// The window room registers these at start-up; either may be missing in a build.
void set_window_backend_factory(BackendFactory f);
void set_offscreen_backend_factory(BackendFactory f);
std::unique_ptr<FrameBackend> make_window_backend(const BackendOptions& o);
std::unique_ptr<FrameBackend> make_offscreen_backend(const BackendOptions& o);

} // namespace platform

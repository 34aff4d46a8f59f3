// The drawing surface: an SDL window with an OpenGL 3.3 core context, on screen or offscreen.
// Offscreen uses SDL's offscreen video driver (EGL underneath), so it needs no X server.
#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

struct SDL_Window;

namespace platform
{
struct SurfaceOptions
{
    std::string title = "Getaway";
    int width = 1280; // window points; the drawable may be larger on high-DPI screens
    int height = 720;
    bool offscreen = false; // forced on when no display is reachable
    bool resizable = true;
    bool vsync = true;
    int min_width = 450; // window points
    int min_height = 450;
};

class GlSurface
{
public:
    // Returns null and fills `error` when SDL or the driver refuses.
    static std::unique_ptr<GlSurface> create(const SurfaceOptions& options, std::string* error);
    ~GlSurface();
    GlSurface(const GlSurface&) = delete;
    GlSurface& operator=(const GlSurface&) = delete;

    SDL_Window* sdl_window() const { return window_; }
    bool offscreen() const { return offscreen_; }
    glm::ivec2 drawable_size() const;
    glm::ivec2 window_size() const;
    void make_current();
    void swap();
    bool fullscreen() const;
    void set_fullscreen(bool on);
    bool vsync() const { return vsync_; }
    void set_vsync(bool on);
    std::string renderer_name() const; // the GL_RENDERER string, for the log

private:
    GlSurface() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr; // SDL_GLContext
    bool offscreen_ = false;
    bool fullscreen_ = false;
    bool vsync_ = false;
};

// True when SDL would find no display: no DISPLAY and no WAYLAND_DISPLAY, or SDL_VIDEODRIVER asks
// for the offscreen driver.
bool display_missing();
} // namespace platform

/*
 * Opens an SDL window with a GL context, visible or hidden on the offscreen driver, and switches
 * its display settings. The steps of create depend on their order: the driver is chosen before SDL
 * video starts, the context attributes are set before the window exists, and vsync comes last
 * because it needs a current context. The object remembers its fullscreen and vsync state, and the
 * setters compare against it to skip needless calls.
 */
#include "platform/render/gl_surface.h"

#include "platform/render/gl.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform
{
// SDL_VIDEODRIVER is looked at first, so a request for offscreen wins even where DISPLAY is set.
// For the other two only presence counts: an empty DISPLAY still passes as a display.
bool display_missing()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::strcmp(driver, "offscreen") == 0)
        return true;
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

std::unique_ptr<GlSurface> GlSurface::create(const SurfaceOptions& options, std::string* error)
{
    std::unique_ptr<GlSurface> s(new GlSurface());
    s->offscreen_ = options.offscreen || display_missing();
    // Without this SDL tries wayland first and complains about XDG_RUNTIME_DIR on bare machines.
    if (s->offscreen_)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // SDL picks its video driver in this call, so the hint above would do nothing if it were set
    // later.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        if (error)
            *error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these when it creates the window and the context, so they must all be set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (s->offscreen_)
        flags |= SDL_WINDOW_HIDDEN;
    s->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!s->window_)
    {
        if (error)
            *error = std::string("SDL window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    s->context_ = SDL_GL_CreateContext(s->window_);
    if (!s->context_)
    {
        if (error)
            *error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(s->window_);
        s->window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GL_MakeCurrent(s->window_, s->context_);
    // The player cannot drag the window smaller than this. A smaller window asked for (a chosen
    // screenshot size) keeps its size: the limit then stops at it rather than growing it.
    SDL_SetWindowMinimumSize(s->window_, std::max(1, std::min(options.min_width, options.width)),
                             std::max(1, std::min(options.min_height, options.height)));
    s->vsync_ = !options.vsync; // so that the call below applies it
    s->set_vsync(options.vsync);
    return s;
}

GlSurface::~GlSurface()
{
    // The context goes before the window it was created for.
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// In pixels, where window_size is in window points: at a display scale of 2, a 1280 x 720 window
// gives 2560 x 1440.
glm::ivec2 GlSurface::drawable_size() const
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 GlSurface::window_size() const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

void GlSurface::make_current()
{
    SDL_GL_MakeCurrent(window_, context_);
}
void GlSurface::swap()
{
    SDL_GL_SwapWindow(window_);
}
bool GlSurface::fullscreen() const
{
    return fullscreen_;
}

// The flag follows only when SDL accepts the switch, so a refused one leaves fullscreen()
// unchanged and can be tried again. Offscreen the request is ignored.
void GlSurface::set_fullscreen(bool on)
{
    if (offscreen_ || on == fullscreen_)
        return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
}

// Stores what was asked for, so offscreen vsync() can be true while the interval is 0. The
// interval belongs to the current context, so this surface's context must be current.
void GlSurface::set_vsync(bool on)
{
    if (on == vsync_)
        return;
    vsync_ = on;
    // Offscreen there is no display to wait for: frames go as fast as the machine allows.
    SDL_GL_SetSwapInterval(on && !offscreen_ ? 1 : 0);
}

// Each part falls back to "?" when GL gives no string, as without a current context.
std::string GlSurface::renderer_name() const
{
    const GLubyte* r = glGetString(GL_RENDERER);
    const GLubyte* v = glGetString(GL_VERSION);
    return std::string(r ? reinterpret_cast<const char*>(r) : "?") + " / " +
           (v ? reinterpret_cast<const char*>(v) : "?");
}
} // namespace platform

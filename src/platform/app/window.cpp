/*
 * Runs a world's frames through an SDL window or an offscreen GL surface. create makes the surface
 * and sets up input; attach then joins one world to it, starting that world's renderer, drawing
 * the interface as an overlay and starting the frame clock. From then on pump drains SDL events
 * and applies the display settings, and present swaps buffers, waits out the frame cap and returns
 * the seconds since the last present. renderer_ and screen_ point into the attached world, which
 * owns what they point to.
 */
#include "platform/app/window.h"

#include "platform/app/script.h"
#include "platform/audio/audio_source.h"
#include "platform/core/load_context.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/render/bitmap.h"
#include "platform/render/gl.h"
#include "platform/render/gl_surface.h"
#include "platform/render/renderer.h"
#include "platform/ui/interface.h"
#include "platform/ui/interface_renderer.h"

#include <SDL.h>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

namespace platform
{
GW_RECORD(WindowLimits)
{
    GW_FIELD(min_width).min(200).max(4096);
    GW_FIELD(min_height).min(200).max(4096);
}

// A failed read stops here, so `out` keeps what it held.
bool load_window_limits(const std::string& project_path, WindowLimits& out, std::string& error)
{
    Json project;
    return read_settings_file(project_path, project, error) &&
           load_window_limits(project, project_path, out, error);
}

bool load_window_limits(const Json& project, const std::string& project_path, WindowLimits& out,
                        std::string& error)
{
    return load_settings_record(project, "window", out, project_path, error);
}

std::unique_ptr<WindowBackend> WindowBackend::create(const BackendOptions& options,
                                                     std::string* error)
{
    SurfaceOptions so;
    so.width = options.width;
    so.height = options.height;
    so.offscreen = options.offscreen;
    so.min_width = options.min_width;
    so.min_height = options.min_height;
    std::unique_ptr<WindowBackend> b(new WindowBackend());
    b->surface_ = GlSurface::create(so, error);
    if (!b->surface_)
        return nullptr;
    log_info("renderer: " + b->surface_->renderer_name() +
             (b->surface_->offscreen() ? " (offscreen)" : ""));
    b->update_sizes();
    // A game without controllers still plays: the mouse and keys are there.
    if (std::string pad_error; !b->input_.start_controllers(&pad_error))
        log_warning(pad_error);
    return b;
}

// The world may outlive the window: its renderer lets go of GL while the context still exists.
WindowBackend::~WindowBackend()
{
    surface_->make_current();
    // The interface renderer goes first, while the context is current and the renderer whose
    // textures it was given has not been stopped.
    interface_.reset();
    if (renderer_)
    {
        // The callback captures this backend, so it is cleared before the backend dies; a world
        // destroyed later would otherwise call into freed memory.
        renderer_->on_destroyed = nullptr;
        renderer_->stop();
    }
}

// create calls this before a world is attached, when screen_ and renderer_ are null and just the
// input gets its sizes; attach calls it again to fill in the rest. Input takes both sizes because
// drawable pixels and window points can differ on a high-density display.
void WindowBackend::update_sizes()
{
    glm::ivec2 d = surface_->drawable_size();
    input_.set_sizes(vec2(d), vec2(surface_->window_size()));
    if (screen_)
    {
        screen_->width = d.x;
        screen_->height = d.y;
    }
    if (renderer_)
        renderer_->set_viewport(d);
}

int WindowBackend::width() const
{
    return surface_->drawable_size().x;
}
int WindowBackend::height() const
{
    return surface_->drawable_size().y;
}

bool WindowBackend::attach(World& world)
{
    screen_ = &world.services().screen();
    surface_->make_current();
    Renderer& r = world.subsystem<Renderer>();
    std::string error;
    if (!r.started() && !r.start(&error))
    {
        log_error("renderer: " + error);
        return false;
    }
    // Set before the interface is made, so that if that step fails the destructor can still stop
    // the renderer. The callback covers the other order: a world destroyed first leaves null here,
    // not a dangling pointer.
    renderer_ = &r;
    r.on_destroyed = [this] { renderer_ = nullptr; };
    world.subsystem<InterfaceEvents>();
    interface_ = InterfaceRenderer::create(world, r.scene()->textures(), &error);
    if (!interface_)
    {
        log_error("interface renderer: " + error);
        return false;
    }
    InterfaceRenderer* ui = interface_.get();
    // The overlay keeps a bare pointer, so interface_ must not be reset or replaced while this
    // renderer can still draw.
    r.add_overlay([ui](glm::ivec2 viewport) { ui->draw(viewport); });
    update_sizes();
    // Without this the first present would measure its frame from the clock's epoch.
    last_present_ = std::chrono::steady_clock::now();
    return true;
}

// A quit event does not end the loop: the rest of the queue is still handled and false is returned
// afterwards. After ignore_input, quit, window events, F11 and F12 still work, since just the feed
// to the world is cut.
bool WindowBackend::pump(World& world)
{
    SDL_Event e;
    bool keep_running = true;
    while (SDL_PollEvent(&e))
    {
        if (e.type == SDL_QUIT)
            keep_running = false;
        else if (e.type == SDL_WINDOWEVENT)
        {
            switch (e.window.event)
            {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                update_sizes();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimised_ = true;
                break;
            // A minimised window can come back either way, so both events end the pause that
            // paused() reports.
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                minimised_ = false;
                break;
            default:
                break;
            }
        }
        else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11)
            Display::fullscreen = !surface_->fullscreen();
        else if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F12)
        {
            std::string error;
            std::string path =
                new_screenshot_path(world.services().data_folder() + "/screenshots", &error);
            if (path.empty())
                log_error("screenshot: " + error);
            else if (screenshot(world, path))
                log_info("screenshot written to " + path);
        }
        if (e.type != SDL_QUIT && feed_input_)
            input_.feed(world.input(), e);
    }
    // Runs once the queue is empty, so the wish F11 left in Display::fullscreen takes effect
    // within the same pump.
    apply_display(world);
    return keep_running;
}

void WindowBackend::apply_display(World& world)
{
    if (Display::fullscreen != surface_->fullscreen())
    {
        surface_->set_fullscreen(Display::fullscreen);
        update_sizes();
    }
    if (Display::vsync != surface_->vsync())
        surface_->set_vsync(Display::vsync);
    // Nothing is heard from a window in the background.
    AudioSystem::of(world).mixer().set_muted(!world.input().focused());
}

double WindowBackend::present(World& world)
{
    surface_->swap();
    // The frame cap: vsync already paces on screen; targetFrameRate and the player's cap below it.
    int target = world.time().target_frame_rate();
    // The lower of the two positive limits wins, and zero or less means no limit: a target of 60
    // with a cap of 30 gives 30, a target of -1 with a cap of 144 gives 144.
    if (Display::frame_cap > 0 && (target <= 0 || Display::frame_cap < target))
        target = Display::frame_cap;
    auto now = std::chrono::steady_clock::now();
    if (target > 0)
    {
        auto frame = std::chrono::duration<double>(1.0 / target);
        auto due =
            last_present_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
        if (now < due)
        {
            std::this_thread::sleep_until(due);
            // Read again because a sleep may overrun, and the caller must get the time that really
            // passed. A late frame is not made up for: the next one is due a full interval after
            // this moment.
            now = std::chrono::steady_clock::now();
        }
    }
    // `now` was taken before this sleep, so these 30 ms are counted in the next call's result.
    if (minimised_)
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // nothing to draw for
    double dt = std::chrono::duration<double>(now - last_present_).count();
    last_present_ = now;
    return dt;
}

bool WindowBackend::screenshot(World&, const std::string& path)
{
    glm::ivec2 d = surface_->drawable_size();
    // Framebuffer 0 is the surface's own. The read relies on the GL context still being current,
    // and takes the drawable size because the picture is in pixels, not window points.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    Bitmap image = read_framebuffer(d.x, d.y);
    std::string error;
    if (!write_png(path, image, &error))
    {
        log_error("screenshot: " + error);
        return false;
    }
    return true;
}

std::string new_screenshot_path(const std::string& folder, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
    {
        *error = "cannot create " + folder + ": " + ec.message();
        return {};
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp takes 19 characters and a terminating null.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    // Several in one second get a number after the time; an earlier file is never replaced.
    for (int n = 1;; ++n)
    {
        std::string path = folder + "/getaway_" + stamp +
                           (n == 1 ? std::string() : "_" + std::to_string(n)) + ".png";
        if (!std::filesystem::exists(path, ec))
            return path;
    }
}

void install_window_backends()
{
    // One factory serves both kinds of run, as o.offscreen alone tells them apart.
    auto make = [](const BackendOptions& o) -> std::unique_ptr<FrameBackend> {
        std::string error;
        auto b = WindowBackend::create(o, &error);
        if (!b)
            log_warning("window: " + error);
        return b;
    };
    set_window_backend_factory(make);
    set_offscreen_backend_factory(make);
    InputScript::set_click_handler([](World& world, const std::string& name, std::string& error) {
        Object* o = find_script_object(world, name);
        if (!o)
        {
            error = "no object named \"" + name + "\" (not found)";
            return false;
        }
        return click_interface_object(world, *o, error);
    });
}
} // namespace platform

#include "platform/input/sdl_input.h"

#include <SDL.h>

namespace platform
{
void SdlInput::set_sizes(vec2 drawable, vec2 window)
{
    drawable_ = drawable;
    window_ = glm::max(window, vec2(1));
}

vec2 SdlInput::to_pixels_from_points(float x, float y) const
{
    vec2 k = drawable_ / window_;
    return {x * k.x, drawable_.y - y * k.y};
}

vec2 SdlInput::to_pixels_from_normalised(float x, float y) const
{
    return {x * drawable_.x, (1 - y) * drawable_.y};
}

bool SdlInput::feed(Input& input, const SDL_Event& e)
{
    switch (e.type)
    {
    case SDL_MOUSEBUTTONDOWN:
        // Touches also arrive as synthetic mouse events; the finger events handle those.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
            return true;
        if (finger_ < 0)
        {
            mouse_down_ = true;
            input.press_pointer(to_pixels_from_points(float(e.button.x), float(e.button.y)));
        }
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
            return true;
        if (mouse_down_)
        {
            mouse_down_ = false;
            input.release_pointer(to_pixels_from_points(float(e.button.x), float(e.button.y)));
        }
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && finger_ < 0)
            input.move_pointer(to_pixels_from_points(float(e.motion.x), float(e.motion.y)));
        return true;
    case SDL_FINGERDOWN:
        if (finger_ < 0 && !mouse_down_)
        {
            finger_ = e.tfinger.fingerId;
            input.press_pointer(to_pixels_from_normalised(e.tfinger.x, e.tfinger.y));
        }
        return true;
    case SDL_FINGERMOTION:
        if (e.tfinger.fingerId == finger_)
            input.move_pointer(to_pixels_from_normalised(e.tfinger.x, e.tfinger.y));
        return true;
    case SDL_FINGERUP:
        if (e.tfinger.fingerId == finger_)
        {
            finger_ = -1;
            input.release_pointer(to_pixels_from_normalised(e.tfinger.x, e.tfinger.y));
        }
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event)
        {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            // The releases happen elsewhere and never reach us.
            release_all(input);
            input.set_focus(false);
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            input.set_focus(true);
            return true;
        default:
            return false;
        }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.repeat)
            return true;
        {
            std::string name = SDL_GetKeyName(e.key.keysym.sym);
            std::erase(held_keys_, name);
            if (e.type == SDL_KEYDOWN)
                held_keys_.push_back(name);
            input.set_key(name, e.type == SDL_KEYDOWN);
            return true;
        }
    default:
        return false;
    }
}
void SdlInput::release_all(Input& input)
{
    for (const std::string& k : held_keys_)
        input.set_key(k, false);
    held_keys_.clear();
    if (mouse_down_ || finger_ >= 0)
        input.release_pointer();
    mouse_down_ = false;
    finger_ = -1;
}
} // namespace platform

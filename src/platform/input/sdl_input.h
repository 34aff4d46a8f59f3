// SDL events into the frame's input state: the primary pointer is the left mouse button or the
// first finger down (positions in drawable pixels, origin bottom-left); keys by SDL's key names
// ("Left", "A", "F11", "Escape"), from which the core derives the two axes; the window's focus
// (lost when it is minimised too).
#pragma once

#include "platform/core/input.h"

#include <string>
#include <vector>

union SDL_Event;

namespace platform
{
class SdlInput
{
public:
    // `drawable` is the framebuffer size in pixels and `window` the window size in points, so
    // positions come out in pixels on high-DPI screens too.
    void set_sizes(vec2 drawable, vec2 window);
    // Returns true when the event was input (and has been fed).
    bool feed(Input& input, const SDL_Event& e);
    // Lets go of every key and the pointer: the window lost focus and will not see the releases.
    void release_all(Input& input);

private:
    vec2 to_pixels_from_points(float x, float y) const;
    vec2 to_pixels_from_normalised(float x, float y) const;
    vec2 drawable_{1280, 720};
    vec2 window_{1280, 720};
    std::vector<std::string> held_keys_;
    long long finger_ = -1; // the finger that is the pointer, or -1
    bool mouse_down_ = false;
};
} // namespace platform

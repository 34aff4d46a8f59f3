// SDL events into the frame's input state: the primary pointer is the left mouse button or the
// first finger down (positions in drawable pixels, origin bottom-left); keys by SDL's key names
// ("Left", "A", "F11", "Escape"), from which the core derives the two axes; the window's focus
// (lost when it is minimised too); game controllers, plugged in and out at any time: their buttons
// are keys ("Pad A", "Pad Start", "Pad Up", the right trigger "Pad RT") and the left stick is the
// input's stick.
#pragma once

#include "platform/core/input.h"

#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace platform
{
// True for the key names the game controller's buttons and trigger take ("Pad A", "Pad RT").
bool is_pad_key_name(const std::string& name);

class SdlInput
{
public:
    SdlInput() = default;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput();
    // Starts SDL's controller room; the controllers then arrive as events. False with SDL's reason.
    bool start_controllers(std::string* error);
    int controllers() const { return static_cast<int>(pads_.size()); }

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
    void set_pad_key(Input& input, const std::string& name, bool down);
    void release_pad(Input& input);
    vec2 drawable_{1280, 720};
    vec2 window_{1280, 720};
    std::vector<std::string> held_keys_;
    long long finger_ = -1; // the finger that is the pointer, or -1
    bool mouse_down_ = false;
    std::vector<_SDL_GameController*> pads_;
    std::vector<std::string> held_pad_keys_;
    vec2 raw_stick_{0, 0};
    bool started_controllers_ = false;
};
} // namespace platform

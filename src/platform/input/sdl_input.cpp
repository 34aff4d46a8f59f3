/*
 * Translates SDL events into calls on the frame's Input. Mouse and touch share a single pointer:
 * whichever presses first owns it until its release, and mouse_down_ and finger_ record the owner.
 * Keys and pad buttons are passed on by name and also remembered in two lists, because a lost
 * focus or an unplugged pad means their release events may never come and they must be let go by
 * hand. Window sizes have to be kept current through set_sizes(), as pointer positions are scaled
 * by them.
 */
#include "platform/input/sdl_input.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace platform
{
namespace
{
// A worn stick rests a little off centre: below this it is at rest.
constexpr float kStickDeadZone = 0.2f;
// The trigger counts as held past the first and let go below the second, so a finger resting
// near one edge does not chatter.
constexpr float kTriggerPress = 0.5f;
// Between the two thresholds the trigger keeps its state: at 0.4 it stays held if it was held and
// stays up if it was up.
constexpr float kTriggerRelease = 0.3f;
// SDL axes run from -32768 to 32767, so the far negative end comes out just beyond -1; feed()
// clamps it.
constexpr float kAxisFull = 32767.0f;

const char* pad_button_name(int button)
{
    // A button without a name here gives null, and feed() then swallows its event without setting
    // a key.
    switch (button)
    {
    case SDL_CONTROLLER_BUTTON_A:
        return "Pad A";
    case SDL_CONTROLLER_BUTTON_B:
        return "Pad B";
    case SDL_CONTROLLER_BUTTON_X:
        return "Pad X";
    case SDL_CONTROLLER_BUTTON_Y:
        return "Pad Y";
    case SDL_CONTROLLER_BUTTON_BACK:
        return "Pad Back";
    case SDL_CONTROLLER_BUTTON_START:
        return "Pad Start";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return "Pad LB";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return "Pad RB";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return "Pad Up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return "Pad Down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return "Pad Left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return "Pad Right";
    default:
        return nullptr;
    }
}

// Works on the stick's length and not on each axis, so the direction is kept. A raw (0.6, 0) has
// length 0.6, rescales to (0.6 - 0.2) / 0.8 = 0.5 and comes out as (0.5, 0); a corner reading of
// (1, 1) is cut to length 1.
vec2 dead_zoned(vec2 raw)
{
    const float length = glm::length(raw);
    // This return also keeps a zero length out of the division below.
    if (length <= kStickDeadZone)
        return {0, 0};
    // Rescaled so that the stick still reaches 1 at its edge.
    const float k = std::min(1.0f, (length - kStickDeadZone) / (1 - kStickDeadZone)) / length;
    return raw * k;
}
} // namespace

bool is_pad_key_name(const std::string& name)
{
    // The right trigger is an axis in SDL, so the button table does not know it.
    if (name == "Pad RT")
        return true;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (const char* n = pad_button_name(b); n && name == n)
            return true;
    return false;
}

SdlInput::~SdlInput()
{
    // The flag is set only once the subsystem has started, so the shutdown matches a successful
    // start.
    if (!started_controllers_)
        return;
    // Controllers are closed while their subsystem is still running.
    for (SDL_GameController* pad : pads_)
        SDL_GameControllerClose(pad);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlInput::start_controllers(std::string* error)
{
    if (started_controllers_)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        if (error)
            *error = std::string("SDL game controllers: ") + SDL_GetError();
        return false;
    }
    started_controllers_ = true;
    return true;
}

void SdlInput::set_pad_key(Input& input, const std::string& name, bool down)
{
    // Erasing first keeps each name in the list at most once, even if two pads press the same
    // button.
    std::erase(held_pad_keys_, name);
    if (down)
        held_pad_keys_.push_back(name);
    input.set_key(name, down);
}

void SdlInput::release_pad(Input& input)
{
    // Held names are not kept per pad, so this lets go of the buttons of every connected pad and
    // centres the stick.
    for (const std::string& k : held_pad_keys_)
        input.set_key(k, false);
    held_pad_keys_.clear();
    raw_stick_ = {0, 0};
    input.set_stick({0, 0});
}
void SdlInput::set_sizes(vec2 drawable, vec2 window)
{
    drawable_ = drawable;
    // At least one point each way, so the scale in to_pixels_from_points() never divides by zero.
    window_ = glm::max(window, vec2(1));
}

vec2 SdlInput::to_pixels_from_points(float x, float y) const
{
    // With a 2560x1440 drawable and a 1280x720 window the scale is 2, so the point (100, 50)
    // becomes (200, 1340): y is flipped because SDL counts from the top.
    vec2 k = drawable_ / window_;
    return {x * k.x, drawable_.y - y * k.y};
}

vec2 SdlInput::to_pixels_from_normalised(float x, float y) const
{
    // Finger positions arrive as fractions of the window from its top left: (0.25, 0.25) on
    // 1280x720 gives (320, 540).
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
        // While a finger owns the pointer a mouse press is ignored, and as mouse_down_ stays false
        // its release is ignored as well.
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
        // The mouse moves the pointer with no button down too, but not while a finger owns it.
        if (e.motion.which != SDL_TOUCH_MOUSEID && finger_ < 0)
            input.move_pointer(to_pixels_from_points(float(e.motion.x), float(e.motion.y)));
        return true;
    case SDL_FINGERDOWN:
        // A second finger is ignored until the first lifts; it does not take over the pointer
        // afterwards, since only a new touch sets finger_.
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
    case SDL_CONTROLLERDEVICEADDED:
        // For this event `which` is a device index, whereas on removal it is an instance id. That
        // is why the removal case compares against the joystick's instance id.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        {
            pads_.push_back(pad);
            const char* name = SDL_GameControllerName(pad);
            log_info(std::string("gamepad connected: ") + (name ? name : "unnamed"));
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = pads_.begin(); it != pads_.end(); ++it)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which)
            {
                SDL_GameControllerClose(*it);
                // Erasing invalidates the iterator, so the loop has to stop right after this.
                pads_.erase(it);
                // Its buttons were let go with it.
                release_pad(input);
                log_info("gamepad disconnected");
                break;
            }
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (const char* name = pad_button_name(e.cbutton.button))
            set_pad_key(input, name, e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_CONTROLLERAXISMOTION: {
        const float v = static_cast<float>(e.caxis.value) / kAxisFull;
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            raw_stick_.x = v;
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            raw_stick_.y = -v; // SDL's y points down; ours up
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        {
            // The held state is read back from the input, so after release_all() a trigger still
            // pulled past 0.5 presses again at its next axis event.
            const bool held = input.key("Pad RT");
            if (!held && v >= kTriggerPress)
                set_pad_key(input, "Pad RT", true);
            else if (held && v < kTriggerRelease)
                set_pad_key(input, "Pad RT", false);
        }
        // Each event carries one axis, so the dead zone is applied to the stored pair; the raw
        // values are kept because rescaling mixes both axes.
        input.set_stick(dead_zoned(glm::clamp(raw_stick_, vec2(-1), vec2(1))));
        return true;
    }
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
        // Auto-repeat would look like fresh presses, so it is consumed here and counts as handled.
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
    release_pad(input);
    for (const std::string& k : held_keys_)
        input.set_key(k, false);
    held_keys_.clear();
    // Input has one pointer, so one release covers either owner. With both owners cleared below, a
    // late mouse-up or finger-up is ignored.
    if (mouse_down_ || finger_ >= 0)
        input.release_pointer();
    mouse_down_ = false;
    finger_ = -1;
}
} // namespace platform

/*
 * Collects input events as they arrive and turns them into one frame's state in sample(). Pointer
 * presses and releases, key presses and focus loss wait in queued_ fields, so a short one between
 * two frames is not lost. The pointer position, held keys, stick and focus change at once, without
 * waiting for sample(). Each setter also tells the recorder, and feed() sends a recorded event
 * back through the same setters.
 */
#include "platform/core/input.h"

namespace platform
{
bool Input::key(std::string_view name) const
{
    // Uses find, so asking about a key never seen adds no entry and reads as not held.
    auto it = keys_.find(std::string(name));
    return it != keys_.end() && it->second;
}

bool Input::key_down(std::string_view name) const
{
    auto it = keys_down_.find(std::string(name));
    return it != keys_down_.end() && it->second;
}

float Input::axis(std::string_view name) const
{
    // Opposite keys cancel: Left and D together give 1 - 1 = 0.
    if (name == "Horizontal")
        return (key("Right") || key("D") ? 1.0f : 0.0f) - (key("Left") || key("A") ? 1.0f : 0.0f);
    if (name == "Vertical")
        return (key("Up") || key("W") ? 1.0f : 0.0f) - (key("Down") || key("S") ? 1.0f : 0.0f);
    return 0;
}

void Input::press_pointer(vec2 p)
{
    position_ = p;
    queued_down_ = true;
    queued_held_ = true;
    record(InputEvent::Kind::PointerDown);
}

void Input::move_pointer(vec2 p)
{
    position_ = p;
    record(InputEvent::Kind::PointerMove);
}

void Input::release_pointer(vec2 p)
{
    position_ = p;
    release_pointer();
}

void Input::release_pointer()
{
    queued_up_ = true;
    queued_held_ = false;
    record(InputEvent::Kind::PointerUp);
}

void Input::set_key(std::string_view name, bool down)
{
    if (recorder_)
        recorder_(InputEvent{InputEvent::Kind::Key, position_, std::string(name), down});
    std::string k(name);
    // Must run before keys_ is written: only a change from up to down counts as a press, so key
    // repeats while held add none.
    if (down && !keys_[k])
        queued_keys_down_[k] = true;
    keys_[k] = down;
}

void Input::set_stick(vec2 stick)
{
    if (recorder_ && stick != stick_)
        recorder_(InputEvent{InputEvent::Kind::Stick, stick, {}, false});
    stick_ = stick;
}

void Input::set_focus(bool focused)
{
    if (recorder_ && focused != focused_)
        recorder_(InputEvent{InputEvent::Kind::Focus, position_, {}, focused});
    // Kept even if focus returns before the next sample(): that frame then reports focus_lost()
    // and focused() together.
    if (focused_ && !focused)
        queued_focus_lost_ = true;
    focused_ = focused;
}

void Input::feed(const InputEvent& e)
{
    switch (e.kind)
    {
    case InputEvent::Kind::PointerDown:
        press_pointer(e.position);
        break;
    case InputEvent::Kind::PointerMove:
        move_pointer(e.position);
        break;
    case InputEvent::Kind::PointerUp:
        release_pointer(e.position);
        break;
    case InputEvent::Kind::Key:
        set_key(e.key, e.down);
        break;
    case InputEvent::Kind::Stick:
        set_stick(e.position);
        break;
    case InputEvent::Kind::Focus:
        set_focus(e.down);
        break;
    }
}

void Input::sample()
{
    focus_lost_ = queued_focus_lost_;
    queued_focus_lost_ = false;
    down_ = queued_down_;
    up_ = queued_up_;
    // queued_held_ is not cleared with the edges, since a hold lasts over frames. A press and
    // release before one sample() give down and up together, with held false.
    held_ = queued_held_;
    queued_down_ = queued_up_ = false;
    // Last frame's presses end here, before the queued ones are put in; the other order would wipe
    // the new ones.
    for (auto& [k, v] : keys_down_)
        v = false;
    for (auto& [k, v] : queued_keys_down_)
        if (v)
        {
            keys_down_[k] = true;
            v = false;
        }
}
} // namespace platform

// The input state of one frame: the primary pointer (first touch or left mouse button), keys and
// the two axes, the game controller's left stick, and whether the window has the player's focus.
// Backends (window events, scripts) feed it; gameplay reads it through world().input().
#pragma once

#include "platform/core/math.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform
{
// One event as a backend, a script or the bot queued it.
struct InputEvent
{
    enum class Kind
    {
        PointerDown,
        PointerMove,
        PointerUp,
        Key,
        Stick, // position: the stick's new place
        Focus, // down: the window has focus
    };
    Kind kind = Kind::PointerMove;
    vec2 position{0, 0}; // pointer events: where the pointer is after the event
    std::string key;     // key events
    bool down = false;   // key events
};

class Input
{
public:
    // This frame's pointer edges and position (pixels, origin bottom-left).
    bool pointer_down() const { return down_; }
    bool pointer_held() const { return held_; }
    bool pointer_up() const { return up_; }
    vec2 pointer_position() const { return position_; }

    bool key(std::string_view name) const;      // held
    bool key_down(std::string_view name) const; // pressed this frame
    float axis(std::string_view name) const;    // "Horizontal", "Vertical": -1..1
    // The game controller's left stick, each axis -1..1 (right and up positive), dead zone applied.
    vec2 stick() const { return stick_; }
    bool focused() const { return focused_; }
    bool focus_lost() const { return focus_lost_; } // this frame: the window lost focus

    // Backend side: queue events before the frame's input sampling.
    void press_pointer(vec2 p);
    void move_pointer(vec2 p);
    void release_pointer(vec2 p);
    void release_pointer();
    void set_key(std::string_view name, bool down);
    void set_stick(vec2 stick);
    void set_focus(bool focused);
    // Queues a recorded event again, through the call that queued it.
    void feed(const InputEvent& e);
    // Called at the sampling step: turns queued events into this frame's state.
    void sample();

    // Sees every queued event in order (recording a run, or checking who feeds the input).
    using Recorder = std::function<void(const InputEvent&)>;
    void set_recorder(Recorder r) { recorder_ = std::move(r); }

private:
    vec2 position_{0, 0};
    bool down_ = false, held_ = false, up_ = false;
    bool queued_down_ = false, queued_up_ = false, queued_held_ = false;
    std::unordered_map<std::string, bool> keys_, keys_down_, queued_keys_down_;
    vec2 stick_{0, 0};
    bool focused_ = true, focus_lost_ = false, queued_focus_lost_ = false;
    Recorder recorder_;
    void record(InputEvent::Kind kind)
    {
        if (recorder_)
            recorder_(InputEvent{kind, position_, {}, false});
    }
};
} // namespace platform

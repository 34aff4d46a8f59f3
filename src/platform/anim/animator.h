// The animation state machine: integer parameters (the game uses "Anim") choose the state whose
// value matches; each state plays a looping clip or holds a pose, with an optional cross-fade.
// Disabled, it stops writing: the pose stays where it was.
#pragma once

#include "platform/anim/clip_binding.h"
#include "platform/core/component.h"
#include "platform/core/list_alloc.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform
{
class Animator final : public Component
{
public:
    struct State
    {
        using gw_record_tag = void;
        int value = 0; // the "Anim" value that selects this state
        AnimationClip clip;
        bool loop = true; // false: play once and hold the last frame (a one-key clip is a pose)
        float speed = 1;
    };
    PooledList<State> states;       // pooled: each copy of a template fills its own
    float crossFade = 0;            // seconds to blend into a new state; 0 switches at once
    std::string parameter = "Anim"; // the parameter that chooses the state
    bool unscaledTime = false;      // runs on real time, so it moves while the game is paused

    void set_integer(std::string_view name, int value);
    int get_integer(std::string_view name) const; // 0 when never set
    int state_value() const;                      // the playing state's value; -1 when none

    void advance(float delta_time); // the animation step; the system calls it

private:
    void awake() override;
    void on_enable() override;
    void on_disable() override;
    int state_for(int value) const;

    std::vector<std::pair<std::string, int>> parameters_;
    PooledList<ClipBinding> bindings_;
    int current_ = -1;
    double elapsed_ = 0;
    float fade_ = 0; // seconds into the cross-fade; >= crossFade: done
};
} // namespace platform

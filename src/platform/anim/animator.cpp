/*
 * Chooses a state from an integer parameter at each step and writes that state's clip onto the
 * object. Setting a parameter only stores it; the switch happens in advance(), so of several
 * values set between two steps only the last counts. `bindings_` runs parallel to `states`, and
 * `current_` indexes both, staying -1 until a value first matches.
 */
#include "platform/anim/animator.h"

#include "platform/anim/anim_system.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace platform
{
GW_RECORD(Animator::State)
{
    GW_FIELD(value);
    GW_FIELD(clip).required();
    GW_FIELD(loop);
    GW_FIELD(speed).min(0);
}

GW_COMPONENT(Animator)
{
    GW_FIELD(states);
    GW_FIELD(crossFade).min(0);
    GW_FIELD(parameter);
    GW_FIELD(unscaledTime);
}

void Animator::awake()
{
    bindings_.resize(states.size());
    for (size_t i = 0; i < states.size(); ++i)
    {
        bindings_[i].bind(object(), states[i].clip, *this);
        // state_for() takes the first match, so the later of two states with one value could not
        // be chosen.
        for (size_t j = 0; j < i; ++j)
            if (states[j].value == states[i].value)
                report_fault(*this, "states",
                             "two states for value " + std::to_string(states[i].value));
    }
}

void Animator::on_enable()
{
    AnimationSystem::of(world()).add(*this);
}

void Animator::on_disable()
{
    if (auto* s = world().find_subsystem<AnimationSystem>())
        s->remove(*this);
}

void Animator::set_integer(std::string_view name, int value)
{
    for (auto& [n, v] : parameters_)
        if (n == name)
        {
            v = value;
            return;
        }
    parameters_.emplace_back(std::string(name), value);
}

int Animator::get_integer(std::string_view name) const
{
    for (const auto& [n, v] : parameters_)
        if (n == name)
            return v;
    // An unset parameter reads as 0, so a state with value 0 starts without any call to
    // set_integer().
    return 0;
}

int Animator::state_value() const
{
    return current_ >= 0 ? states[static_cast<size_t>(current_)].value : -1;
}

int Animator::state_for(int value) const
{
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].value == value)
            return static_cast<int>(i);
    return -1;
}

void Animator::advance(float dt)
{
    if (bindings_.size() != states.size())
        return; // not awake yet
    if (unscaledTime)
        dt = world().time().unscaled_delta_time();
    // A value with no state keeps the present one.
    int wanted = state_for(get_integer(parameter));
    if (wanted >= 0 && wanted != current_)
    {
        // The first state has no earlier one to blend from, so `fade_` starts at `crossFade`,
        // which counts as finished, and the plain apply() below runs.
        bool fade = crossFade > 0 && current_ >= 0;
        current_ = wanted;
        elapsed_ = 0;
        fade_ = fade ? 0 : crossFade;
        bindings_[static_cast<size_t>(current_)].capture(); // the pose as it stands now
        dt = 0; // the new state shows its first frame now
    }
    if (current_ < 0)
        return;
    const State& s = states[static_cast<size_t>(current_)];
    ClipBinding& b = bindings_[static_cast<size_t>(current_)];
    if (!b.bound())
        return;
    elapsed_ += static_cast<double>(dt) * s.speed;
    float t = wrap_time(elapsed_, b.clip()->length, s.loop ? WrapMode::Loop : WrapMode::Clamp);
    // With crossFade 0.2 and steps of 0.05, the blend argument is 0 on the switching step, where
    // dt was zeroed, then 0.25, 0.5 and so on until the fade is over.
    if (fade_ < crossFade)
    {
        fade_ += dt;
        b.apply_blend(t, fade_ / crossFade);
    }
    else
        b.apply(t);
}
} // namespace platform

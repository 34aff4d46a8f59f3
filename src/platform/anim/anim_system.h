// The animation step of the frame (step 6): clip players, then state machines, then reach rigs,
// each advanced by the frame's scaled delta time. Components join while enabled and active.
#pragma once

#include "platform/anim/clip_binding.h"
#include "platform/core/world.h"

#include <vector>

namespace platform
{
class Animation;
class Animator;
class ReachRig;

class AnimationSystem final : public Subsystem
{
public:
    explicit AnimationSystem(World&) {}
    static AnimationSystem& of(World& w) { return w.subsystem<AnimationSystem>(); }

    void add(Animation& a) { players_.push_back(&a); }
    void add(Animator& a) { animators_.push_back(&a); }
    void add(ReachRig& r) { rigs_.push_back(&r); }
    void remove(Animation& a) { drop(players_, &a); }
    void remove(Animator& a) { drop(animators_, &a); }
    void remove(ReachRig& r) { drop(rigs_, &r); }

    void animate(float delta_time) override;

private:
    // Removal during the step (an event disabling a player) leaves a hole, closed afterwards.
    template <class T> void drop(std::vector<T*>& list, T* item)
    {
        for (T*& p : list)
            if (p == item)
                p = nullptr;
        holes_ = true;
    }
    template <class T> void compact(std::vector<T*>& list) { std::erase(list, nullptr); }

    std::vector<Animation*> players_;
    std::vector<Animator*> animators_;
    std::vector<ReachRig*> rigs_;
    bool holes_ = false;
};
} // namespace platform

// The pose rig: two-bone limbs bent so that their tip reaches a target object, and bones turned
// to aim at a target (a head looking). Evaluated after clips and state machines, so it bends the
// pose they wrote.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

#include <vector>

namespace platform
{
class Object;

class ReachRig final : public Component
{
public:
    struct Limb
    {
        using gw_record_tag = void;
        Ref<Object> root;   // shoulder or hip
        Ref<Object> mid;    // elbow or knee
        Ref<Object> tip;    // hand or foot
        Ref<Object> target; // the tip goes here, or as far towards it as the limb reaches
        Ref<Object> hint;   // optional: the joint bends towards it
        float weight = 1;   // 0..1
    };
    struct Aim
    {
        using gw_record_tag = void;
        Ref<Object> bone;
        Ref<Object> target;
        vec3 aimAxis{0, 0, 1}; // the bone's own axis that points at the target
        float weight = 1;      // 0..1
    };
    std::vector<Limb> limbs;
    std::vector<Aim> aims;

    void advance(); // the animation step; the system calls it after the state machines

private:
    void on_enable() override;
    void on_disable() override;
};
} // namespace platform

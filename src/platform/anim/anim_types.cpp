/*
 * Enters the animation records and components in the type registry, with Animator::State ahead of
 * the Animator whose `states` list it fills.
 */
#include "platform/anim/anim_types.h"

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/reach_rig.h"
#include "platform/core/registry.h"

namespace platform
{
void register_anim_types()
{
    GW_REGISTER(Animator::State);
    GW_REGISTER(ReachRig::Limb);
    GW_REGISTER(ReachRig::Aim);
    GW_REGISTER(Animation);
    GW_REGISTER(Animator);
    GW_REGISTER(ReachRig);
}
} // namespace platform

/*
 * Plays the shield's closing clip after a delay and hands the wall-breaking event to
 * DestroyWall::instance; a missing target is reported as a fault.
 */
#include "player/animation_calls.h"

#include "platform/anim/animation.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "player/destroy_wall.h"

namespace game
{
GW_COMPONENT(AnimationCalls)
{
    GW_FIELD(anim);
    GW_OP(ShieldOutAnimationWithDelay);
    GW_OP(PlayShieldAnimation);
    GW_OP(DestroyBrickWall);
}

void AnimationCalls::ShieldOutAnimationWithDelay(float delay)
{
    // The callee is named by a string, so renaming PlayShieldAnimation means changing this text
    // too.
    invoke("PlayShieldAnimation", delay);
}

void AnimationCalls::PlayShieldAnimation()
{
    if (!anim || !anim->play("ShieldOut"))
        platform::report_fault(*this, "anim", "no clip \"ShieldOut\" to play");
}

void AnimationCalls::DestroyBrickWall()
{
    if (DestroyWall::instance)
        DestroyWall::instance->DestroyTheWall();
    else
        platform::report_fault(*this, "", "no DestroyWall in the scene");
}
} // namespace game

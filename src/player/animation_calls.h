// AnimationCalls: the shield's retreat clip, played a while after the shield rises, and the
// breakable wall's animation event forwarded to the wall.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform
{
class Animation;
}

namespace game
{
class AnimationCalls final : public platform::Component
{
public:
    platform::Ref<platform::Animation> anim;

    void ShieldOutAnimationWithDelay(float delay);
    void PlayShieldAnimation();
    void DestroyBrickWall();
};
} // namespace game

// The drive every enemy vehicle shares: the run-in along the road at the scenery's speed, and the
// follow routine that glides the root after its target point. Cars add the weave and the side
// attack (CarAnimationMovement), bikes the frame settle (BikeEnemyModuleHandler).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <functional>

namespace game
{
// The vehicle runs in along the world's forward axis at `speed` units per second times the
// scenery's speed factor for a little over `seconds`; its tyre effects are off meanwhile, and
// `can_follow` turns true at the end.
platform::Routine run_in_along_road(platform::Component& vehicle, float speed, float seconds,
                                    bool& can_follow, std::function<void(bool)> toggle_tyres);

// After `delay` seconds, every frame while `can_follow` holds: the root moves `fraction` of the way
// to `target`. Runs until the owner replaces it or the vehicle is destroyed.
platform::Routine follow_target_point(platform::Component& vehicle, float delay,
                                      const platform::Ref<platform::Object>& target,
                                      const bool& can_follow, float fraction);
} // namespace game

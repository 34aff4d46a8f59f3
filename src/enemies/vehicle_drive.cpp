/*
 * Two coroutines that move a vehicle's root and meet in the can_follow flag: the run-in clears it,
 * drives forward and sets it on its last step, while the follow loop checks it every frame and
 * glides only while it is true. Both keep references across frames, so the flag and the target
 * reference must outlive them.
 */
#include "enemies/vehicle_drive.h"

#include "enemies/parallax_handler.h"
#include "platform/core/math.h"
#include "platform/core/world.h"

namespace game
{
platform::Routine run_in_along_road(platform::Component& vehicle, float speed, float seconds,
                                    bool& can_follow, std::function<void(bool)> toggle_tyres)
{
    co_await platform::end_of_frame();
    toggle_tyres(false);
    float timer = 0;
    can_follow = false;
    co_await platform::end_of_frame();
    platform::Transform& root = vehicle.transform();
    for (;;)
    {
        const float dt = vehicle.world().time().delta_time();
        const float scenery =
            ParallaxHandler::instance ? ParallaxHandler::instance->speedMultiplier : 1;
        root.set_position(root.position() + platform::kForward * (speed * dt * scenery));
        // Time is not scaled by the scenery factor: slower scenery shortens the distance covered,
        // not the duration.
        timer += dt;
        if (timer > seconds)
        {
            toggle_tyres(true);
            can_follow = true;
            co_return;
        }
        co_await platform::end_of_frame();
    }
}

platform::Routine follow_target_point(platform::Component& vehicle, float delay,
                                      const platform::Ref<platform::Object>& target,
                                      const bool& can_follow, float fraction)
{
    co_await platform::wait_seconds(delay);
    platform::Transform& root = vehicle.transform();
    for (;;)
    {
        co_await platform::end_of_frame();
        if (can_follow && target)
            root.set_position(
                platform::lerp(root.position(), target->transform().position(), fraction));
    }
}
} // namespace game

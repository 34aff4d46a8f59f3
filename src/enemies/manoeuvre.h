// Manoeuvres of a car body (the player's bash, dodge, brake and hop, an enemy car's side attack):
// phases stepped once a frame in one routine. The swerves share their opening, the straightening;
// what each swerve and return does per frame is the caller's.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

#include <cstddef>
#include <tuple>
#include <utility>

namespace game
{
// One phase: `step` runs once a frame and returns true when the phase is over. With `hold` the
// frame on which it ended is waited out before the next phase, or the end, comes.
template <class Step> struct Phase
{
    Step step;
    bool hold = true;
};
template <class Step> Phase(Step) -> Phase<Step>;
template <class Step> Phase(Step, bool) -> Phase<Step>;

namespace detail
{
template <class Tuple, size_t... I>
bool step_phase(Tuple& phases, size_t i, bool& hold, std::index_sequence<I...>)
{
    bool done = false;
    (void)((i == I ? (done = std::get<I>(phases).step(), hold = std::get<I>(phases).hold, true)
                   : false) ||
           ...);
    return done;
}
} // namespace detail

// Each frame while `lives()` holds: the current phase's step, then the frame's end; the phases run
// in turn. `finish` runs once they are over or `lives()` failed. With `begin_at_frame_end` the
// first step waits for this frame's end.
template <class Lives, class Finish, class... Steps>
platform::Routine each_frame_in_turn(Lives lives, Finish finish, bool begin_at_frame_end,
                                     Phase<Steps>... phases)
{
    std::tuple<Phase<Steps>&...> list{phases...};
    if (begin_at_frame_end)
        co_await platform::end_of_frame();
    for (size_t i = 0; i < sizeof...(Steps) && lives();)
    {
        bool hold = true;
        if (detail::step_phase(list, i, hold, std::index_sequence_for<Steps...>{}))
        {
            ++i;
            if (!hold)
                continue;
        }
        co_await platform::end_of_frame();
    }
    finish();
}

// The opening of every swerve: for `seconds` of the time `clock` reads, the yaw goal and the
// body's sideways offset ease `rate` of the way to straight each frame.
struct Straighten
{
    float seconds = 0;
    float rate = 0;
    float (platform::Time::*clock)() const = &platform::Time::delta_time;
};

// Straighten, then `swerve` until it says it is done (that frame held), then `back` until it says
// so; then `finish`. `body()` is the transform that swerves, or null while there is none.
template <class Lives, class Body, class Swerve, class Back, class Finish>
platform::Routine manoeuvre(platform::Component& owner, Lives lives, Body body, float& yaw,
                            Straighten opening, Swerve swerve, Back back, Finish finish,
                            bool begin_at_frame_end = false)
{
    auto straighten = [&owner, body, &yaw, opening, left = opening.seconds]() mutable {
        yaw = platform::lerp(yaw, 0.0f, opening.rate);
        if (platform::Transform* t = body())
        {
            platform::vec3 p = t->local_position();
            p.x = platform::lerp(p.x, 0.0f, opening.rate);
            t->set_local_position(p);
        }
        left -= (owner.world().time().*opening.clock)();
        return left <= 0;
    };
    return each_frame_in_turn(std::move(lives), std::move(finish), begin_at_frame_end,
                              Phase<decltype(straighten)>{std::move(straighten)},
                              Phase<Swerve>{std::move(swerve)},
                              Phase<Back>{std::move(back), false});
}
} // namespace game

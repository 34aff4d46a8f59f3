#include "flow/slow_motion_manager.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace game
{
GW_COMPONENT(SlowMotionManager)
{
    // The two routine handles are run-time state only; no data sets them.
    GW_FIELD(startDeltaTime);
    GW_OP(PlaySlowMotion);
    GW_OP(PauseGame);
    GW_OP(ResumeGame);
    GW_OP(SlowMotionCoroutine);
    GW_OP(pauseGameCoroutine);
}

void SlowMotionManager::awake()
{
    instance = this;
}

void SlowMotionManager::start()
{
    startDeltaTime = world().time().delta_time();
}

void SlowMotionManager::on_destroy()
{
    // The scale outlives the scene; a slow motion or pause cut off by a scene change must not
    // leave the next scene slowed or frozen.
    if (slowMotion || PauseCoroutine)
        world().time().set_time_scale(1);
}

void SlowMotionManager::PlaySlowMotion(float SlowMotionTime, float SlowMotionValue)
{
    // One slow motion at a time: a second request is neither queued nor extends the first. While
    // paused the request is dropped too: its real-time step would be 0 and the hold would not end,
    // and it would lift the pause to the slow scale.
    if (slowMotion || PauseCoroutine)
        return;
    slowMotion = SlowMotionCoroutine(SlowMotionTime, SlowMotionValue);
}

platform::RoutineHandle SlowMotionManager::SlowMotionCoroutine(float SlowMotionTime,
                                                               float SlowMotionValue)
{
    return start_routine(slow_motion(SlowMotionTime, SlowMotionValue));
}

platform::Routine SlowMotionManager::slow_motion(float hold_seconds, float scale)
{
    platform::Time& time = world().time();
    startDeltaTime = time.delta_time();
    co_await platform::end_of_frame();
    // A frame of no game time (the very first) would give a step of 0: hold by real frames then.
    const float step = startDeltaTime > 0 ? startDeltaTime : time.unscaled_delta_time();
    co_await platform::wait_real_seconds(step);
    time.set_time_scale(scale);
    float held = 0;
    do
    {
        co_await platform::wait_real_seconds(step);
        held += step;
    } while (!(held > hold_seconds));
    co_await platform::wait_real_seconds(step);
    time.set_time_scale(1);
    slowMotion.reset();
}

void SlowMotionManager::PauseGame()
{
    // A slow motion in progress is abandoned where it is; ResumeGame restores the full scale.
    stop_all_routines();
    slowMotion.reset();
    PauseCoroutine = pauseGameCoroutine();
}

platform::RoutineHandle SlowMotionManager::pauseGameCoroutine()
{
    return start_routine(pause_game());
}

platform::Routine SlowMotionManager::pause_game()
{
    // Asked for from the end of a frame (the experience bar counts there), that frame's end is
    // now: the pause must not let one more frame of game time pass.
    if (world().scheduler().at_end_of_frame())
        world().time().set_time_scale(0);
    for (;;)
    {
        co_await platform::end_of_frame();
        world().time().set_time_scale(0);
    }
}

void SlowMotionManager::ResumeGame()
{
    stop_routine(PauseCoroutine);
    PauseCoroutine.reset();
    world().time().set_time_scale(1);
}
} // namespace game

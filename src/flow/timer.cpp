/*
 * Runs a count as a routine that refreshes the elapsed time and its label once a frame while
 * timerStarted holds. It starts by itself with the scene; a stop ends the routine and leaves the
 * last time standing.
 */
#include "flow/timer.h"

#include "platform/core/format.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/ui/graphic.h"

namespace game
{
GW_COMPONENT(Timer)
{
    GW_FIELD(timerStarted);
    GW_FIELD(timerText);
    GW_FIELD(elapsedTime);
    GW_OP(StartTimer);
    GW_OP(StopTimer);
    GW_OP(Countup);
}

void Timer::start()
{
    if (timerText)
        timerText->text = "00:00";
    // Set before Countup, because the routine's loop tests the flag before its first pass.
    timerStarted = true;
    Countup();
}

void Timer::StartTimer()
{
    timerStarted = true;
    Countup();
}

void Timer::StopTimer()
{
    timerStarted = false;
    stop_all_routines();
}

platform::RoutineHandle Timer::Countup()
{
    return start_routine(count_up());
}

platform::Routine Timer::count_up()
{
    // Each count measures from its own beginning, so a restart shows zero again.
    const double begin = world().time().time();
    while (timerStarted)
    {
        elapsedTime = static_cast<float>(world().time().time() - begin);
        if (timerText)
        {
            std::string shown = platform::format_minutes_seconds(elapsedTime);
            if (timerText->text != shown)
                timerText->text = std::move(shown);
        }
        co_await platform::next_frame();
    }
}
} // namespace game

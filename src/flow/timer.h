// Timer: the run clock on screen, counted in scaled game time so that slow motion slows it and the
// pause stops it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace platform
{
class Text;
}

namespace game
{
class Timer final : public platform::Component
{
public:
    bool timerStarted = false;
    platform::Ref<platform::Text> timerText;
    float elapsedTime = 0; // seconds of scaled game time since the count began

    void StartTimer();
    void StopTimer();
    platform::RoutineHandle Countup();

private:
    void start() override;
    platform::Routine count_up();
};
} // namespace game

// SlowMotionManager: the only writer of the global time scale. A short real-time slow motion when
// an enemy is spectacularly destroyed, and the pause behind the upgrade-card panel.
#pragma once

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace game
{
class SlowMotionManager final : public platform::Component
{
public:
    static inline platform::Ref<SlowMotionManager> instance;
    platform::RoutineHandle slowMotion; // none when no slow motion runs
    float startDeltaTime = 0;           // real seconds per step of the slow-motion routine
    platform::RoutineHandle PauseCoroutine;

    void PlaySlowMotion(float SlowMotionTime, float SlowMotionValue);
    void PauseGame();
    void ResumeGame();
    platform::RoutineHandle SlowMotionCoroutine(float SlowMotionTime, float SlowMotionValue);
    platform::RoutineHandle pauseGameCoroutine();

private:
    void awake() override;
    void start() override;
    void on_destroy() override;
    platform::Routine slow_motion(float hold_seconds, float scale);
    platform::Routine pause_game();
};
} // namespace game

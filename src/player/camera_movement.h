// CameraMovement: the main camera glides to the reference object of the current view (0 side,
// 1 behind) and switches views when a wave asks for one.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <vector>

namespace game
{
class CameraMovement final : public platform::Component
{
public:
    static inline platform::Ref<CameraMovement> instance;
    std::vector<platform::Ref<platform::Object>> cameraRefs; // by view index
    int cameraViewIndex = 0;
    bool settingCameraAtStart = true; // the next request is the run's first

    void ChangeCameraAngle(int index, float delay);
    platform::RoutineHandle ChangeCameraAngleWithDelay(int index, float delay);
    int GetSideIndex() const { return cameraViewIndex; }

private:
    void awake() override;
    void update() override;
    platform::Routine change_view(int index, float delay);
};
} // namespace game

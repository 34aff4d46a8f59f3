// CameraMovement: the main camera glides to the reference object of the current view (0 side,
// 1 behind) and switches views when a wave asks for one.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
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

    // Our shake on top of the glide: a decaying wobble across the view, no random draw.
    struct Tuning
    {
        using gw_record_tag = void;
        float strength = 0.35f; // world units at the start of a shake of scale 1
        float seconds = 0.45f;  // game time until it has died away
        float frequency = 21;   // wobbles per second, across the view
        // The wobble up the view runs at another rate and phase, so the two do not trace a line.
        float up_rate = 1.37f; // times the rate across
        float up_phase = 1.1f; // radians ahead of the wobble across
        float up_share = 0.8f; // of the reach across
    };
    Tuning tuning;

    void ChangeCameraAngle(int index, float delay);
    platform::RoutineHandle ChangeCameraAngleWithDelay(int index, float delay);
    int GetSideIndex() const { return cameraViewIndex; }
    void shake(float scale); // a stronger shake replaces a fading one, a weaker one is ignored

private:
    void awake() override;
    void update() override;
    platform::Routine change_view(int index, float delay);

    platform::vec3 shake_offset_{0}; // added to the glide's position last frame
    float shake_left_ = 0;           // seconds
    float shake_scale_ = 0;
};
} // namespace game

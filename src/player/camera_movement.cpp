#include "player/camera_movement.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "player/player_car_controller.h"
#include "player/player_weapon_controller.h"

namespace game
{
namespace
{
// Per-frame easing towards the view's reference, not scaled by time: faster at higher frame rates.
constexpr float kGlide = 0.1f;
} // namespace

GW_COMPONENT(CameraMovement)
{
    GW_FIELD(cameraRefs).required().min_count(2); // one per camera view
    GW_FIELD(cameraViewIndex).index_of("cameraRefs");
    GW_FIELD(settingCameraAtStart);
    GW_OP(ChangeCameraAngle);
    GW_OP(ChangeCameraAngleWithDelay);
    GW_OP(GetSideIndex);
}

void CameraMovement::awake()
{
    instance = this;
    settingCameraAtStart = true;
}

void CameraMovement::update()
{
    if (cameraViewIndex < 0 || cameraViewIndex >= static_cast<int>(cameraRefs.size()))
    {
        platform::report_fault(*this, "cameraRefs",
                               "no reference for view " + std::to_string(cameraViewIndex));
        return;
    }
    const platform::Ref<platform::Object>& view = cameraRefs[cameraViewIndex];
    if (!view)
    {
        platform::report_fault(*this, "cameraRefs",
                               "the reference of view " + std::to_string(cameraViewIndex) +
                                   " is missing");
        return;
    }
    platform::Transform& t = transform();
    const platform::Transform& goal = view->transform();
    t.set_position_and_rotation(platform::lerp(t.position(), goal.position(), kGlide),
                                platform::slerp(t.rotation(), goal.rotation(), kGlide));
}

void CameraMovement::ChangeCameraAngle(int index, float delay)
{
    // The run starts in the first wave's view at once, whatever delay the wave asks for.
    ChangeCameraAngleWithDelay(index, settingCameraAtStart ? 0.0f : delay);
    settingCameraAtStart = false;
}

platform::RoutineHandle CameraMovement::ChangeCameraAngleWithDelay(int index, float delay)
{
    return start_routine(change_view(index, delay));
}

platform::Routine CameraMovement::change_view(int index, float delay)
{
    // Requests are not cancelled by later ones: the last to finish wins.
    if (delay > 0)
        co_await platform::wait_seconds(delay);
    cameraViewIndex = index;
    // The player's health bar of the new view, through the weapon control's car controller.
    PlayerWeaponController* control = PlayerWeaponController::instance.get();
    if (control && control->playerCarController)
        control->playerCarController->ActiveViewHealthBar(index);
}
} // namespace game

/*
 * Moves the camera a tenth of the way towards the current view's reference on each update and lays
 * a decaying shake over the result. A view request starts a routine that, once its delay is over,
 * sets the index update() reads and switches the player's health bar to match. shake() only stores
 * a scale and the time left; update() turns them into movement.
 */
#include "player/camera_movement.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "player/player_car_controller.h"
#include "player/player_weapon_controller.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace game
{
namespace
{
// Per-frame easing towards the view's reference, not scaled by time: faster at higher frame rates.
constexpr float kGlide = 0.1f;
} // namespace

GW_RECORD(CameraMovement::Tuning)
{
    GW_FIELD(strength).min(0.0f).max(5.0f);
    GW_FIELD(seconds).min(0.0f).max(5.0f);
    GW_FIELD(frequency).min(0.0f).max(100.0f);
    GW_FIELD(up_rate).min(0.0f).max(10.0f);
    GW_FIELD(up_phase);
    GW_FIELD(up_share).min(0.0f).max(1.0f);
}

GW_COMPONENT(CameraMovement)
{
    GW_FIELD(cameraRefs).required().min_count(2); // one per camera view
    GW_FIELD(cameraViewIndex).index_of("cameraRefs");
    GW_FIELD(settingCameraAtStart);
    GW_OP(ChangeCameraAngle);
    GW_OP(ChangeCameraAngleWithDelay);
    GW_OP(GetSideIndex);
    GW_FIELD(tuning);
    GW_OP(shake);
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
        // The camera stays where it is, and the shake's remaining time does not run down.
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
    // Last frame's shake is taken off first, or the wobble would leak into the glide. From 0
    // towards a goal at 10, the steps land on 1, then 1.9.
    const platform::vec3 glide =
        platform::lerp(t.position() - shake_offset_, goal.position(), kGlide);
    const platform::quat turn = platform::slerp(t.rotation(), goal.rotation(), kGlide);
    shake_offset_ = platform::vec3(0);
    if (shake_left_ > 0 && tuning.seconds > 0)
    {
        shake_left_ = std::max(0.0f, shake_left_ - world().time().delta_time());
        const float fade = shake_left_ / tuning.seconds;
        const float phase =
            (tuning.seconds - shake_left_) * tuning.frequency * glm::two_pi<float>();
        // Squaring makes the shake die away softly: with the default tuning and scale 1, halfway
        // through it reaches 0.35 * 0.25 = 0.0875 units.
        const float reach = tuning.strength * shake_scale_ * fade * fade;
        // Rotated by the new camera rotation, so the wobble stays in the view's plane whichever
        // way the camera faces.
        shake_offset_ = turn * platform::vec3(std::sin(phase) * reach,
                                              std::sin(phase * tuning.up_rate + tuning.up_phase) *
                                                  reach * tuning.up_share,
                                              0);
    }
    t.set_position_and_rotation(glide + shake_offset_, turn);
}

void CameraMovement::shake(float scale)
{
    // Strength left in the running shake, falling linearly: a scale 1 shake half spent counts as
    // 0.5, so 0.4 is ignored and 0.6 restarts the full time. Zero seconds skips the division.
    const float now = tuning.seconds > 0 ? shake_scale_ * shake_left_ / tuning.seconds : 0;
    if (scale <= now)
        return;
    shake_scale_ = scale;
    shake_left_ = tuning.seconds;
}

void CameraMovement::ChangeCameraAngle(int index, float delay)
{
    // The run starts in the first wave's view at once, whatever delay the wave asks for.
    ChangeCameraAngleWithDelay(index, settingCameraAtStart ? 0.0f : delay);
    // Cleared only after the call above has read it.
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
    // Without a weapon control or its car the view still changes; only the health bar is left
    // alone.
    if (control && control->playerCarController)
        control->playerCarController->ActiveViewHealthBar(index);
}
} // namespace game

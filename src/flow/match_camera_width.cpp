/*
 * Recomputes the camera's vertical angle from the current screen size on every update, so a
 * resized window is followed without any event.
 */
#include "flow/match_camera_width.h"

#include "platform/core/registry.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"

#include <cmath>

namespace game
{
GW_COMPONENT(MatchCameraWidth)
{
    GW_FIELD(horizontalFoV).min(1).max(179);
    GW_FIELD(_camera);
}

namespace
{
constexpr float kDeg2Rad = 0.017453292f;
constexpr float kRad2Deg = 57.29578f;
} // namespace

float MatchCameraWidth::vertical_fov(float horizontal, float width, float height)
{
    // Half the angle gives the half-width through its tangent, which height / width scales to the
    // half-height. 90 degrees at 1920x1080: tan 45 = 1, times 0.5625, atan 29.4, doubled about
    // 58.7.
    return 2 * std::atan(std::tan(horizontal / 2 * kDeg2Rad) * height / width) * kRad2Deg;
}

void MatchCameraWidth::start()
{
    _camera = get_component<platform::Camera>();
    if (!_camera)
        platform::report_fault(*this, "_camera", "no Camera on the object");
}

void MatchCameraWidth::update()
{
    const platform::vec2 screen = platform::screen_size(world());
    // A zero width would divide by zero in vertical_fov; such a frame keeps the previous angle.
    if (_camera && screen.x > 0 && screen.y > 0)
        _camera->fieldOfView = vertical_fov(horizontalFoV, screen.x, screen.y);
}
} // namespace game

// MatchCameraWidth: keeps the camera's horizontal field of view on any screen shape by setting
// its vertical one each frame, so a 4:3 and a 21:9 screen see the same width of road.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform
{
class Camera;
}

namespace game
{
class MatchCameraWidth final : public platform::Component
{
public:
    float horizontalFoV = 90; // degrees
    platform::Ref<platform::Camera> _camera;

    // The vertical field of view, degrees, that shows `horizontal` degrees across the screen.
    static float vertical_fov(float horizontal, float width, float height);

private:
    void start() override;
    void update() override;
};
} // namespace game

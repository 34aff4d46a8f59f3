// The perspective camera component and the main-camera look-up. Screen coordinates are pixels
// with the origin bottom-left; the screen is the game's screen (core/screen.h).
#pragma once

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/camera_math.h"

namespace platform
{
class Camera final : public Component
{
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.36f, 0.62f, 0.92f, 1}; // the sky overhead
    Color horizonColor{0.78f, 0.88f, 0.97f, 1};    // the sky at the horizon, and the fog
    bool fog = true;
    float fogStart = 60; // world units
    float fogEnd = 260;

    // The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* main(World& world);

    CameraPose pose() const;                      // at the present screen size
    vec3 world_to_screen_point(vec3 world) const; // x, y pixels; z depth in world units
    ScreenRay screen_point_to_ray(vec2 pixel) const;
};

// The screen size in pixels that cameras and the interface use.
vec2 screen_size(const World& world); // the world's screen, in pixels
} // namespace platform

// Perspective camera maths in the game's conventions (left-handed, y up, the camera looks along
// its +z): matrices, world-to-screen in pixels with the origin bottom-left, and rays through
// screen points. Pure functions, no GL.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform
{
struct CameraPose
{
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    float fov_degrees = 60; // vertical
    float near_plane = 0.3f;
    float far_plane = 1000;
    glm::vec2 screen{1280, 720}; // pixels
};

struct ScreenRay
{
    glm::vec3 origin;    // on the near plane
    glm::vec3 direction; // unit length
};

glm::mat4 view_matrix(const CameraPose& c);
glm::mat4 projection_matrix(const CameraPose& c); // GL clip space
// x, y in pixels (origin bottom-left); z = distance in front of the camera along its forward axis
// in world units (negative behind it).
glm::vec3 world_to_screen(const CameraPose& c, glm::vec3 world);
ScreenRay screen_point_to_ray(const CameraPose& c, glm::vec2 pixel);
} // namespace platform

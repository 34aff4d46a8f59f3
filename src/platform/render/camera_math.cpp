#include "platform/render/camera_math.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace platform
{
glm::mat4 view_matrix(const CameraPose& c)
{
    // The inverse of the camera's world pose: world -> camera space, where +z is forward.
    glm::mat4 rot = glm::mat4_cast(glm::conjugate(c.rotation));
    return rot * glm::translate(glm::mat4(1), -c.position);
}

glm::mat4 projection_matrix(const CameraPose& c)
{
    float aspect = c.screen.y > 0 ? c.screen.x / c.screen.y : 1.0f;
    return glm::perspectiveLH_NO(glm::radians(c.fov_degrees), aspect, c.near_plane, c.far_plane);
}

glm::vec3 world_to_screen(const CameraPose& c, glm::vec3 world)
{
    glm::vec4 eye = view_matrix(c) * glm::vec4(world, 1);
    glm::vec4 clip = projection_matrix(c) * eye;
    // Points behind the camera still map to a mirrored pixel, with a negative depth to tell.
    float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    glm::vec2 ndc = glm::vec2(clip) / w;
    return {(ndc.x * 0.5f + 0.5f) * c.screen.x, (ndc.y * 0.5f + 0.5f) * c.screen.y, eye.z};
}

ScreenRay screen_point_to_ray(const CameraPose& c, glm::vec2 pixel)
{
    glm::vec2 ndc = pixel / c.screen * 2.0f - 1.0f;
    float tan_half = std::tan(glm::radians(c.fov_degrees) * 0.5f);
    float aspect = c.screen.y > 0 ? c.screen.x / c.screen.y : 1.0f;
    glm::vec3 dir_cam = glm::normalize(glm::vec3(ndc.x * tan_half * aspect, ndc.y * tan_half, 1));
    glm::vec3 dir = c.rotation * dir_cam;
    // From the near plane, so the ray starts where the picture does.
    glm::vec3 origin = c.position + dir * (c.near_plane / dir_cam.z);
    return {origin, dir};
}
} // namespace platform

// The 3D draw path: meshes batched into instanced draws by (mesh, texture, shader), a directional
// light with a shadow map, a sky gradient, fog, two-point lines and billboard particles. Callers
// queue a frame between begin_frame and end_frame; it draws into the bound framebuffer.
#pragma once

#include "platform/core/color.h"
#include "platform/mesh/mesh.h"
#include "platform/render/camera_math.h"
#include "platform/render/material.h"

#include <memory>
#include <span>
#include <string>

namespace platform
{
struct SceneLighting
{
    glm::vec3 light_direction{-0.45f, -1.0f, 0.55f}; // the way the light travels
    Color light_color{1.0f, 0.97f, 0.9f};
    Color ambient{0.82f, 0.86f, 0.95f}; // multiplies faces in shade
    Color sky_top{0.36f, 0.62f, 0.92f};
    Color sky_horizon{0.78f, 0.88f, 0.97f};
    Color fog_color{0.78f, 0.88f, 0.97f};
    float fog_start = 60; // world units from the camera
    float fog_end = 260;
    bool fog = true;
    bool shadows = true;
    float shadow_distance = 90; // shadows cover this far in front of the camera
};

struct Particle
{
    glm::vec3 position;
    float size; // world units across
    Color color;
};

struct RenderStats
{
    int draw_calls = 0;
    int instances = 0;      // meshes the camera sees
    int shadow_casters = 0; // meshes drawn into the shadow map
    int batches = 0;
};

class TextureCache;

class SceneRenderer
{
public:
    // Needs a current GL 3.3 context; null with the reason in `error` when a shader fails.
    static std::unique_ptr<SceneRenderer> create(std::string* error);
    ~SceneRenderer();

    void begin_frame(const CameraPose& camera, const SceneLighting& lighting, glm::ivec2 viewport);
    void draw_mesh(const MeshData& mesh, const glm::mat4& model, const Material& material,
                   bool cast_shadows = true);
    // A camera-facing ribbon from a to b (widths in world units).
    void draw_line(glm::vec3 a, glm::vec3 b, float width_a, float width_b, Color color_a,
                   Color color_b, bool additive = true);
    void draw_particles(std::span<const Particle> particles, bool additive);
    void end_frame();

    RenderStats stats() const;
    TextureCache& textures();

private:
    struct Impl;
    explicit SceneRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
} // namespace platform

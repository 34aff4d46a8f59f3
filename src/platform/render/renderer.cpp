/*
 * Collects the world's camera, light, meshes, lines and live particles and queues them on the
 * scene renderer, which draws the lot in end_frame(). Scene passes are called while that queue is
 * still open, so they can add to it; overlays are called after it has been drawn and so land on
 * top. Without a successful start(), or after stop(), render() does nothing.
 */
#include "platform/render/renderer.h"

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles_system.h"

namespace platform
{
Renderer::Renderer(World& world) : world_(world)
{
    // Magenta, so that a mesh without a material is noticed rather than missing.
    fallback_ = make_material("missing", {1.0f, 0.0f, 1.0f, 1});
}

Renderer::~Renderer()
{
    if (on_destroyed)
        on_destroyed();
}

void Renderer::stop()
{
    scene_.reset();
    overlays_.clear();
    passes_.clear();
}

bool Renderer::start(std::string* error)
{
    scene_ = SceneRenderer::create(error);
    return scene_ != nullptr;
}

void Renderer::render()
{
    if (!scene_)
        return;
    // The defaults of these two stand when the world has no camera or no light.
    CameraPose pose;
    SceneLighting lighting;
    pose.screen = glm::vec2(viewport_);
    if (Camera* cam = Camera::main(world_))
    {
        pose = cam->pose();
        // The assignment above replaced the whole pose, so the screen size is set again.
        pose.screen = glm::vec2(viewport_);
        lighting.sky_top = cam->backgroundColor;
        lighting.sky_horizon = cam->horizonColor;
        // Fog shares the horizon's colour, so distant meshes fade into the sky.
        lighting.fog_color = cam->horizonColor;
        lighting.fog = cam->fog;
        lighting.fog_start = cam->fogStart;
        lighting.fog_end = cam->fogEnd;
    }
    if (Light* sun = world_.find_object_of_type<Light>())
    {
        lighting.light_direction = sun->direction();
        Color c = sun->color;
        lighting.light_color = {c.r * sun->intensity, c.g * sun->intensity, c.b * sun->intensity,
                                1};
        lighting.ambient = sun->ambientColor;
        lighting.shadows = sun->shadows;
        lighting.shadow_distance = sun->shadowDistance;
    }
    scene_->begin_frame(pose, lighting, viewport_);

    mesh_renderers_.clear();
    world_.find_objects_of_type(mesh_renderers_);
    for (MeshRenderer* r : mesh_renderers_)
    {
        const MeshData* mesh = r->mesh_data();
        if (!mesh)
            continue;
        // The first material serves the whole mesh; an empty list and a null entry both end at the
        // fallback.
        const MaterialPtr& m =
            r->shared_materials().empty() ? fallback_ : r->shared_materials().front();
        scene_->draw_mesh(*mesh, r->transform().local_to_world(), m ? *m : *fallback_,
                          r->castShadows);
    }

    lines_.clear();
    world_.find_objects_of_type(lines_);
    for (LineRenderer* l : lines_)
    {
        const int n = l->position_count();
        // Fewer than two positions give no segment, which also keeps n - 1 below from being zero.
        for (int i = 0; i + 1 < n; ++i)
        {
            vec3 a = l->get_position(i), b = l->get_position(i + 1);
            if (!l->useWorldSpace)
            {
                a = l->transform().transform_point(a);
                b = l->transform().transform_point(b);
            }
            // With n = 5, segment 1 runs from t = 0.25 to 0.5, so widths and colours meet those of
            // its neighbours.
            float t0 = float(i) / float(n - 1), t1 = float(i + 1) / float(n - 1);
            scene_->draw_line(a, b, glm::mix(l->startWidth, l->endWidth, t0),
                              glm::mix(l->startWidth, l->endWidth, t1),
                              lerp(l->startColor, l->endColor, t0),
                              lerp(l->startColor, l->endColor, t1), l->additive);
        }
    }

    particle_systems_.clear();
    world_.find_objects_of_type(particle_systems_);
    for (ParticleSystem* ps : particle_systems_)
    {
        if (!ps->is_drawn())
            continue;
        particles_.clear();
        for (const ParticleBillboard& b : ps->billboards())
            particles_.push_back({b.position, b.size, b.color});
        scene_->draw_particles(particles_, ps->additive);
    }

    for (const ScenePass& pass : passes_)
        pass(*scene_, pose);
    scene_->end_frame();
    // Read after end_frame(), which does the counting.
    stats_ = scene_->stats();
    for (const Overlay& overlay : overlays_)
        overlay(viewport_);
}
} // namespace platform

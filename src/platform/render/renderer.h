// The render subsystem: each frame (step 8) it draws what the world's cameras, lights, mesh and
// line renderers describe, then hands over to the overlays (the interface) and scene passes
// other rooms add. Particle systems are drawn from their billboards. It needs a current GL context;
// headless runs never create it.
#pragma once

#include "platform/core/world.h"
#include "platform/render/scene_renderer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
class Renderer final : public Subsystem
{
public:
    explicit Renderer(World& world);
    ~Renderer() override;

    // Builds the GL objects on the current context; false with the reason.
    bool start(std::string* error);
    bool started() const { return scene_ != nullptr; }
    // Frees the GL objects (the context must still be current) and drops overlays and passes.
    void stop();
    // Called when the renderer goes with its world, so a backend that outlives it lets go.
    std::function<void()> on_destroyed;
    void set_viewport(glm::ivec2 pixels) { viewport_ = pixels; }
    glm::ivec2 viewport() const { return viewport_; }

    // Extra 3D content queued each frame before drawing (particle systems).
    using ScenePass = std::function<void(SceneRenderer&, const CameraPose&)>;
    void add_scene_pass(ScenePass pass) { passes_.push_back(std::move(pass)); }
    // 2D content drawn over the scene (the interface).
    using Overlay = std::function<void(glm::ivec2 viewport)>;
    void add_overlay(Overlay overlay) { overlays_.push_back(std::move(overlay)); }

    void render() override;
    RenderStats stats() const { return stats_; }
    SceneRenderer* scene() { return scene_.get(); }

private:
    World& world_;
    std::unique_ptr<SceneRenderer> scene_;
    glm::ivec2 viewport_{1280, 720};
    std::vector<ScenePass> passes_;
    std::vector<Overlay> overlays_;
    RenderStats stats_;
    // Per-frame scratch, kept to avoid reallocating.
    std::vector<class MeshRenderer*> mesh_renderers_;
    std::vector<class LineRenderer*> lines_;
    std::vector<class ParticleSystem*> particle_systems_;
    std::vector<Particle> particles_;
    MaterialPtr fallback_;
};
} // namespace platform

// Index: [SECTION] Set-up, [SECTION] Queueing a frame, [SECTION] Drawing a frame
#include "platform/render/scene_renderer.h"

#include "platform/render/gl.h"
#include "platform/render/scene_shaders.h"
#include "platform/render/texture_cache.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

namespace platform
{
namespace
{
// Side of the square shadow map in texels; it also sets the step to which compute_light_matrix()
// snaps.
constexpr int kShadowSize = 2048;

// One mesh instance exactly as it lies in the instance buffer. bind_instances() maps it to
// attributes 3 to 9, so a change of layout has to be made there and in the shaders as well.
struct Instance
{
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 dim;
    glm::vec4 params; // texture impact, emission, unlit, tiling
};

// A mesh's GPU side, filled by Impl::mesh() the first time the mesh is drawn.
struct GpuMesh
{
    gl::VertexArray vao;
    gl::Buffer vertices;
    gl::Buffer indices;
    GLsizei index_count = 0;
};

// Sort key of an instanced draw: everything that must be the same within one draw call.
struct Queued
{
    // Not owned: the mesh must stay alive until end_frame() has drawn it.
    const MeshData* mesh;
    // The bare pointer is compared when sorting and batching; the owner below is what the texture
    // cache is asked with.
    const Texture* texture;
    TexturePtr texture_owner;
    ShaderKind shader;
    bool cast_shadows;
    float distance; // from the camera, for blended draws
    Instance instance;
};

struct LineVertex
{
    glm::vec3 position;
    glm::vec4 color;
};

// A run of particles from one draw_particles() call. Both numbers count particles, not the vec4s
// in particle_data, of which a particle takes two.
struct ParticleBatch
{
    size_t first, count;
    bool additive;
};

glm::vec3 rgb(Color c)
{
    return {c.r, c.g, c.b};
}
} // namespace

// Holds the GL objects, which last as long as the renderer, and the frame's queues, which
// begin_frame() empties, the draw functions fill and end_frame() sorts, uploads and draws.
struct SceneRenderer::Impl
{
    gl::Program lit, depth, sky, color, particle;
    gl::Buffer instance_buffer;
    // Has no attributes; core-profile GL still needs a vertex array bound to draw the sky's
    // triangle.
    gl::VertexArray sky_vao;
    gl::VertexArray line_vao;
    gl::Buffer line_buffer;
    gl::VertexArray particle_vao;
    gl::Buffer particle_buffer;
    gl::Texture shadow_map;
    gl::Framebuffer shadow_fbo;
    TextureCache texture_cache;
    std::unordered_map<const MeshData*, GpuMesh> meshes;

    CameraPose camera;
    SceneLighting lighting;
    glm::ivec2 viewport{0};
    glm::mat4 view_proj{1};
    glm::mat4 light_view_proj{1};

    std::vector<Queued> queued;      // seen by the camera
    std::vector<Queued> casters;     // inside the shadow map's box
    std::vector<Instance> instances; // upload order: queued, then casters
    glm::vec4 frustum[6];            // camera planes, inside where dot(plane, (p, 1)) >= 0
    glm::mat4 light_view{1};
    glm::vec2 light_min{0}, light_max{0}; // the shadow box across, in light view space
    std::vector<LineVertex> line_opaque, line_additive;
    std::vector<glm::vec4> particle_data; // pos+size, colour interleaved
    std::vector<ParticleBatch> particle_batches;
    RenderStats stats;

    GpuMesh& mesh(const MeshData& m);
    void bind_instances(size_t first);
    void compute_light_matrix();
    void draw_batches(const std::vector<Queued>& items, size_t begin, size_t end, bool depth_only,
                      size_t base);
    void draw_lines(const std::vector<LineVertex>& lines);
};

// [SECTION] Set-up
SceneRenderer::SceneRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because Impl must be a complete type where its unique_ptr is destroyed.
SceneRenderer::~SceneRenderer() = default;
RenderStats SceneRenderer::stats() const
{
    return impl_->stats;
}
TextureCache& SceneRenderer::textures()
{
    return impl_->texture_cache;
}

// Returns a renderer only when all five programs and the shadow framebuffer are usable; otherwise
// null, with the reason in *error if the caller passed one.
std::unique_ptr<SceneRenderer> SceneRenderer::create(std::string* error)
{
    auto impl = std::make_unique<Impl>();
    struct Source
    {
        gl::Program* program;
        const char *vs, *fs, *label;
    };
    const Source sources[] = {
        {&impl->lit, shaders::kLitVertex, shaders::kLitFragment, "lit"},
        {&impl->depth, shaders::kDepthVertex, shaders::kDepthFragment, "shadow depth"},
        {&impl->sky, shaders::kSkyVertex, shaders::kSkyFragment, "sky"},
        {&impl->color, shaders::kColorVertex, shaders::kColorFragment, "colour"},
        {&impl->particle, shaders::kParticleVertex, shaders::kParticleFragment, "particle"},
    };
    for (const Source& s : sources)
    {
        std::string why;
        *s.program = gl::make_program(s.vs, s.fs, &why);
        if (!*s.program)
        {
            if (error)
                *error = std::string(s.label) + " shader: " + why;
            return nullptr;
        }
    }
    impl->instance_buffer = gl::make_buffer();
    impl->sky_vao = gl::make_vertex_array();

    impl->line_vao = gl::make_vertex_array();
    impl->line_buffer = gl::make_buffer();
    // glVertexAttribPointer stores the buffer bound at that moment in the bound vertex array, so
    // both must be bound before the attributes are described.
    glBindVertexArray(impl->line_vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, impl->line_buffer.id());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, color)));

    impl->particle_vao = gl::make_vertex_array();
    impl->particle_buffer = gl::make_buffer();
    glBindVertexArray(impl->particle_vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, impl->particle_buffer.id());
    // A particle is two vec4s, 32 bytes: attribute 0 starts at byte 0 and attribute 1 at byte 16.
    for (GLuint a = 0; a < 2; ++a)
    {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec4),
                              reinterpret_cast<void*>(a * sizeof(glm::vec4)));
        // Advances once per particle instead of once per vertex, so the four corners of a
        // billboard read the same data.
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);

    impl->shadow_map = gl::make_texture();
    glBindTexture(GL_TEXTURE_2D, impl->shadow_map.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes the sampler return the result of a depth comparison instead of the depth; with linear
    // filtering GL can blend neighbouring results, which softens shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    impl->shadow_fbo = gl::make_framebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, impl->shadow_fbo.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                           impl->shadow_map.id(), 0);
    // There is no colour attachment, and in GL 3.3 a draw or read buffer naming a missing one
    // makes the framebuffer incomplete. This must therefore precede the status check.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Unbound before the test, so that a failed set-up does not leave this framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete)
    {
        if (error)
            *error = "shadow map framebuffer is incomplete";
        return nullptr;
    }
    return std::unique_ptr<SceneRenderer>(new SceneRenderer(std::move(impl)));
}

// Looks the mesh up by address and uploads it on the first request. The returned reference
// survives later insertions, as unordered_map does not move its elements. An upload leaves no
// vertex array bound, so callers bind g.vao afterwards.
GpuMesh& SceneRenderer::Impl::mesh(const MeshData& m)
{
    auto [it, inserted] = meshes.try_emplace(&m);
    GpuMesh& g = it->second;
    if (!inserted)
        return g;
    g.vao = gl::make_vertex_array();
    g.vertices = gl::make_buffer();
    g.indices = gl::make_buffer();
    g.index_count = GLsizei(m.indices.size());
    glBindVertexArray(g.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(MeshVertex)),
                 m.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // The index buffer binding is part of the vertex array's state, so it has to be made while
    // g.vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    // Attributes 3 to 9 advance per instance. Just the enabling and the divisor are stored here;
    // the pointers change with every batch and come from bind_instances().
    for (GLuint a = 3; a <= 9; ++a)
    {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return g;
}

// GL 3.3 has no base instance: each batch points the instance attributes at its slice instead.
void SceneRenderer::Impl::bind_instances(size_t first)
{
    // The mesh's vertex array must already be bound, since the pointers below are stored in it.
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer.id());
    // An Instance is a matrix of 64 bytes and three vec4s of 16, so 112 bytes: first = 3 starts at
    // byte 336.
    const size_t base = first * sizeof(Instance);
    // A mat4 attribute takes four slots, one per column, here 3 to 6.
    for (GLuint col = 0; col < 4; ++col)
        glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + col * sizeof(glm::vec4)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, dim)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, params)));
}

// [SECTION] Queueing a frame
void SceneRenderer::begin_frame(const CameraPose& camera, const SceneLighting& lighting,
                                glm::ivec2 viewport)
{
    Impl& d = *impl_;
    d.camera = camera;
    d.lighting = lighting;
    d.viewport = viewport;
    d.view_proj = projection_matrix(camera) * view_matrix(camera);
    // Frustum planes straight from the matrix rows (clip space -w <= x, y, z <= w).
    const glm::mat4 t = glm::transpose(d.view_proj);
    // glm indexes columns, hence the transpose: t[0] is now the x row and t[3] the w row. Their
    // sum is the plane x + w >= 0, which is the left side, x >= -w; the others follow the same
    // pattern.
    d.frustum[0] = t[3] + t[0];
    d.frustum[1] = t[3] - t[0];
    d.frustum[2] = t[3] + t[1];
    d.frustum[3] = t[3] - t[1];
    d.frustum[4] = t[3] + t[2];
    d.frustum[5] = t[3] - t[2];
    // With a normal of length 1 the dot product is a distance in world units, which draw_mesh()
    // can compare with a radius.
    for (glm::vec4& p : d.frustum)
        p /= glm::length(glm::vec3(p));
    // Reads the camera and lighting from d, so it must follow their assignment. With shadows off
    // the light box keeps old values, and draw_mesh() does not consult it.
    if (lighting.shadows)
        d.compute_light_matrix();
    d.queued.clear();
    d.casters.clear();
    d.line_opaque.clear();
    d.line_additive.clear();
    d.particle_data.clear();
    d.particle_batches.clear();
    d.stats = {};
}

void SceneRenderer::draw_mesh(const MeshData& mesh, const glm::mat4& model,
                              const Material& material, bool cast_shadows)
{
    Impl& d = *impl_;
    // A bounding sphere decides whether the camera or the shadow map can see it at all.
    const glm::vec3 centre_local = (mesh.bounds_min + mesh.bounds_max) * 0.5f;
    // The longest matrix column is the largest axis scale: a scale of (1, 3, 2) gives 3, so the
    // sphere still encloses a mesh stretched unevenly.
    const float scale =
        std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                  glm::length(glm::vec3(model[2]))});
    const float radius = glm::length(mesh.bounds_max - centre_local) * scale;
    const glm::vec4 centre = model * glm::vec4(centre_local, 1);
    bool seen = true;
    // A sphere is rejected when it lies wholly behind one plane: at distance -2 with radius 3 it
    // still reaches inside and is kept. Near the frustum's edges this can keep a mesh that is not
    // visible, which costs a draw but loses nothing.
    for (const glm::vec4& p : d.frustum)
        seen = seen && glm::dot(p, glm::vec4(glm::vec3(centre), 1)) >= -radius;
    bool casts = false;
    if (cast_shadows && d.lighting.shadows)
    {
        // Tests just the two axes across the light. Position along the light is ignored, so a tall
        // object between the sun and the box still counts.
        glm::vec2 l = glm::vec2(d.light_view * centre);
        casts = l.x + radius >= d.light_min.x && l.x - radius <= d.light_max.x &&
                l.y + radius >= d.light_min.y && l.y - radius <= d.light_max.y;
    }
    // A mesh behind the camera can throw its shadow into view, so it is dropped only if it fails
    // both tests.
    if (!seen && !casts)
        return;
    Color c = material.color();
    Color dim = material.shade_color_dim();
    Queued q;
    q.mesh = &mesh;
    q.texture = material.main_texture().get();
    q.texture_owner = material.main_texture();
    q.shader = material.shader();
    // A lit material with alpha 0.5 must be blended, so it moves to the sorted half of the queue;
    // 0.9995 still counts as opaque. This has to come before the next line, which then stops it
    // casting a shadow.
    if (q.shader == ShaderKind::Lit && c.a < 0.999f)
        q.shader = ShaderKind::Transparent;
    q.cast_shadows = cast_shadows && (q.shader == ShaderKind::Lit || q.shader == ShaderKind::Unlit);
    // Measured to the model's origin, not to the centre of its bounds.
    q.distance = glm::length(glm::vec3(model[3]) - d.camera.position);
    bool unlit = q.shader == ShaderKind::Unlit || q.shader == ShaderKind::Additive;
    // One program draws all mesh kinds, so what differs between them travels with the instance: no
    // texture means impact 0, and unlit or additive sets the third parameter to 1. Tiling uses the
    // x scale alone.
    q.instance = {model,
                  c.vec(),
                  dim.vec(),
                  {material.main_texture() ? material.shade_texture_impact() : 0.0f,
                   material.get_float(Material::emission_id()), unlit ? 1.0f : 0.0f,
                   material.texture_scale().x}};
    // Copied, because the same item may be moved into the other list just below.
    if (casts && q.cast_shadows)
        d.casters.push_back(q);
    if (seen)
        d.queued.push_back(std::move(q));
}

// Builds a flat ribbon turned towards the camera, already in world space, so the line shader needs
// no model matrix.
void SceneRenderer::draw_line(glm::vec3 a, glm::vec3 b, float width_a, float width_b, Color color_a,
                              Color color_b, bool additive)
{
    Impl& d = *impl_;
    glm::vec3 along = b - a;
    glm::vec3 to_cam = d.camera.position - (a + b) * 0.5f;
    // Perpendicular to both the line and the view of its midpoint, which makes the ribbon show its
    // full width. The length falls to zero as the two directions become parallel.
    glm::vec3 side = glm::cross(along, to_cam);
    float len = glm::length(side);
    if (len < 1e-8f)
        return; // seen end-on or of zero length: nothing to draw
    side /= len;
    // Half the width goes to either side: a width of 0.2 moves the edges 0.1 from the line.
    glm::vec3 sa = side * (width_a * 0.5f), sb = side * (width_b * 0.5f);
    glm::vec4 ca = color_a.vec(), cb = color_b.vec();
    auto& out = additive ? d.line_additive : d.line_opaque;
    // Two triangles without an index buffer. Their winding depends on the view, so end_frame()
    // turns culling off before drawing them.
    out.insert(
        out.end(),
        {{a - sa, ca}, {a + sa, ca}, {b + sb, cb}, {a - sa, ca}, {b + sb, cb}, {b - sb, cb}});
}

void SceneRenderer::draw_particles(std::span<const Particle> particles, bool additive)
{
    Impl& d = *impl_;
    if (particles.empty())
        return;
    // The start index must be taken before this call's data is appended: after 10 earlier
    // particles the array holds 20 vec4s, so first is 10.
    d.particle_batches.push_back({d.particle_data.size() / 2, particles.size(), additive});
    for (const Particle& p : particles)
    {
        d.particle_data.emplace_back(p.position, p.size);
        d.particle_data.push_back(p.color.vec());
    }
}

// [SECTION] Drawing a frame
void SceneRenderer::Impl::compute_light_matrix()
{
    // The direction must not be zero, as it could not be normalised.
    glm::vec3 dir = glm::normalize(lighting.light_direction);
    glm::vec3 forward = camera.rotation * glm::vec3(0, 0, 1);
    // The box is centred half the shadow distance ahead: with a distance of 60 the radius is 30
    // and the box reaches from about the camera to 60 units in front of it.
    float radius = lighting.shadow_distance * 0.5f;
    glm::vec3 focus = camera.position + forward * radius;
    // An up vector parallel to the light would leave lookAt without a sideways axis, so a nearly
    // vertical light uses z instead.
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Looks from the origin, so the matrix holds rotation alone and the focus enters through the
    // box bounds. That keeps the texel grid fixed in the world while the light's direction is
    // unchanged.
    glm::mat4 view = glm::lookAtLH(glm::vec3(0), dir, up);
    // Snap the focus to whole shadow texels so shadows do not crawl as the camera moves.
    glm::vec4 f = view * glm::vec4(focus, 1);
    // For a radius of 30 a texel is 60 / 2048, about 0.0293 units, and f.x = 1.0 snaps down to 34
    // texels, about 0.996.
    float texel = 2 * radius / float(kShadowSize);
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    // Three radii in depth both ways, so casters well outside the box towards the sun still land
    // in the map.
    glm::mat4 proj = glm::orthoLH_NO(f.x - radius, f.x + radius, f.y - radius, f.y + radius,
                                     f.z - radius * 3, f.z + radius * 3);
    light_view_proj = proj * view;
    light_view = view;
    // Kept for the caster test in draw_mesh(), which therefore uses the snapped box.
    light_min = {f.x - radius, f.y - radius};
    light_max = {f.x + radius, f.y + radius};
}

// Draws items[begin, end) with one instanced call per run of compatible neighbours. The list must
// be in the order in which its instances were uploaded; base is the buffer slot of items[0]. The
// caller sets the program, blending and culling.
void SceneRenderer::Impl::draw_batches(const std::vector<Queued>& items, size_t begin, size_t end,
                                       bool depth_only, size_t base)
{
    size_t i = begin;
    while (i < end)
    {
        // Extends the run while neighbours match: meshes A, A, B give a call with two instances
        // and then one with a single instance.
        size_t j = i + 1;
        // The shadow pass needs only the same mesh; colours and textures do not matter there.
        while (j < end && items[j].mesh == items[i].mesh &&
               (depth_only ||
                (items[j].texture == items[i].texture && items[j].shader == items[i].shader)))
            ++j;
        {
            // Fetched before binding, because a first upload resets the vertex array binding to 0.
            GpuMesh& g = mesh(*items[i].mesh);
            glBindVertexArray(g.vao.id());
            bind_instances(base + i);
            if (!depth_only)
            {
                // Unit 1 holds the shadow map, so the mesh texture must go to unit 0.
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, texture_cache.get(items[i].texture_owner));
            }
            glDrawElementsInstanced(GL_TRIANGLES, g.index_count, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(j - i));
            // Lines, sky and particles add to draw_calls but not to batches, which counts mesh
            // runs, shadow pass included.
            ++stats.draw_calls;
            ++stats.batches;
        }
        i = j;
    }
}

// Both line lists share one buffer: glBufferData gives it new contents for each call, and GL keeps
// the earlier draw's data intact.
void SceneRenderer::Impl::draw_lines(const std::vector<LineVertex>& lines)
{
    if (lines.empty())
        return;
    glBindVertexArray(line_vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, line_buffer.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lines.size() * sizeof(LineVertex)), lines.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(lines.size()));
    ++stats.draw_calls;
}

void SceneRenderer::end_frame()
{
    Impl& d = *impl_;
    // The caller may be drawing into a framebuffer of its own; the shadow pass binds another and
    // must return to this one.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);

    // Opaque first, grouped for instancing; blended after, far to near.
    auto blended = [](const Queued& q) {
        return q.shader == ShaderKind::Transparent || q.shader == ShaderKind::Additive;
    };
    // Splits the queue at opaque_end: before it the order serves batching, after it the order
    // decides the picture.
    auto split = std::stable_partition(d.queued.begin(), d.queued.end(),
                                       [&](const Queued& q) { return !blended(q); });
    const size_t opaque_end = size_t(split - d.queued.begin());
    // Distance is compared last, so it orders instances within a batch and cannot break one up.
    std::sort(d.queued.begin(), split, [](const Queued& a, const Queued& b) {
        if (a.mesh != b.mesh)
            return a.mesh < b.mesh;
        if (a.texture != b.texture)
            return a.texture < b.texture;
        if (a.shader != b.shader)
            return a.shader < b.shader;
        return a.distance < b.distance; // near first: the depth test then skips hidden pixels
    });
    // Blending mixes with what is already in the target, so farther surfaces must be there first.
    std::sort(split, d.queued.end(),
              [](const Queued& a, const Queued& b) { return a.distance > b.distance; });
    // The depth pass batches by mesh alone, so no other key is needed.
    std::sort(d.casters.begin(), d.casters.end(),
              [](const Queued& a, const Queued& b) { return a.mesh < b.mesh; });
    // Filled after sorting, since draw_batches() expects items[i] at slot base + i. With 5 queued
    // and 2 casters, caster 1 sits in slot 6.
    d.instances.resize(d.queued.size() + d.casters.size());
    for (size_t i = 0; i < d.queued.size(); ++i)
        d.instances[i] = d.queued[i].instance;
    for (size_t i = 0; i < d.casters.size(); ++i)
        d.instances[d.queued.size() + i] = d.casters[i].instance;
    d.stats.instances = int(d.queued.size());
    d.stats.shadow_casters = int(d.casters.size());
    glBindBuffer(GL_ARRAY_BUFFER, d.instance_buffer.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.instances.size() * sizeof(Instance)),
                 d.instances.data(), GL_STREAM_DRAW);

    glEnable(GL_DEPTH_TEST);
    // LEQUAL rather than LESS: the sky lies at the far plane, equal to the cleared depth, and
    // would fail a strict test.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // left-handed space: outside faces wind clockwise
    glDisable(GL_BLEND);
    // glClear obeys the depth mask, so writes must be on before either depth clear below.
    glDepthMask(GL_TRUE);

    const bool shadows = d.lighting.shadows;
    if (shadows)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, d.shadow_fbo.id());
        glViewport(0, 0, kShadowSize, kShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the light, more on steep slopes, so that rounding does
        // not make surfaces shadow themselves.
        glPolygonOffset(2.0f, 4.0f);
        glUseProgram(d.depth.id());
        glUniformMatrix4fv(gl::uniform(d.depth, "u_light_view_proj"), 1, GL_FALSE,
                           glm::value_ptr(d.light_view_proj));
        // Back faces only: half the rasterising, and the lit side never shadows itself.
        glCullFace(GL_FRONT);
        // The casters' instances follow the queued ones in the buffer, hence the base.
        d.draw_batches(d.casters, 0, d.casters.size(), true, d.queued.size());
        glCullFace(GL_BACK);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    }

    // The shadow pass left its own viewport size behind.
    glViewport(0, 0, d.viewport.x, d.viewport.y);
    // Colour needs no clear: the sky later fills the pixels the opaque meshes leave.
    glClear(GL_DEPTH_BUFFER_BIT);

    glUseProgram(d.lit.id());
    glUniformMatrix4fv(gl::uniform(d.lit, "u_view_proj"), 1, GL_FALSE, glm::value_ptr(d.view_proj));
    glUniformMatrix4fv(gl::uniform(d.lit, "u_light_view_proj"), 1, GL_FALSE,
                       glm::value_ptr(d.light_view_proj));
    glUniform1i(gl::uniform(d.lit, "u_tex"), 0);
    glUniform1i(gl::uniform(d.lit, "u_shadow"), 1);
    // With shadows off the map is not redrawn this frame, so the shader is told through this flag.
    glUniform1f(gl::uniform(d.lit, "u_shadows_on"), shadows ? 1.0f : 0.0f);
    glm::vec3 light_dir = glm::normalize(d.lighting.light_direction);
    glUniform3fv(gl::uniform(d.lit, "u_light_dir"), 1, glm::value_ptr(light_dir));
    glUniform3fv(gl::uniform(d.lit, "u_light_color"), 1,
                 glm::value_ptr(rgb(d.lighting.light_color)));
    glUniform3fv(gl::uniform(d.lit, "u_ambient"), 1, glm::value_ptr(rgb(d.lighting.ambient)));
    glUniform3fv(gl::uniform(d.lit, "u_camera"), 1, glm::value_ptr(d.camera.position));
    glUniform3fv(gl::uniform(d.lit, "u_fog_color"), 1, glm::value_ptr(rgb(d.lighting.fog_color)));
    glUniform3f(gl::uniform(d.lit, "u_fog"), d.lighting.fog_start, d.lighting.fog_end,
                d.lighting.fog ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, d.shadow_map.id());
    // Back to unit 0, leaving the shadow map bound on unit 1 for opaque and blended meshes alike.
    glActiveTexture(GL_TEXTURE0);
    d.draw_batches(d.queued, 0, opaque_end, false, 0);

    // Sky: a full-screen triangle at the far plane, after the opaque scene so that only the
    // pixels nothing covers are shaded.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(d.sky.id());
    glm::mat4 inv = glm::inverse(d.view_proj);
    glUniformMatrix4fv(gl::uniform(d.sky, "u_inv_view_proj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(gl::uniform(d.sky, "u_top"), 1, glm::value_ptr(rgb(d.lighting.sky_top)));
    glUniform3fv(gl::uniform(d.sky, "u_horizon"), 1, glm::value_ptr(rgb(d.lighting.sky_horizon)));
    glBindVertexArray(d.sky_vao.id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++d.stats.draw_calls;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);

    // The sky's program is still bound: blended meshes are lit meshes too.
    glUseProgram(d.lit.id());
    glEnable(GL_BLEND);
    // The depth test stays on, so opaque meshes hide blended ones, but blended ones do not write
    // depth and cannot cut out what is drawn after them.
    glDepthMask(GL_FALSE);
    for (size_t i = opaque_end; i < d.queued.size(); ++i)
    {
        // Additive adds the colour scaled by its alpha and leaves the target undimmed; at alpha
        // 0.5 half the colour is added. The other branch dims the target by the same alpha.
        if (d.queued[i].shader == ShaderKind::Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // One item at a time, so the blend function can change between neighbours while the
        // far-to-near order holds.
        d.draw_batches(d.queued, i, i + 1, false, 0);
    }

    // Ribbons and billboards are flat and may wind either way, so culling could remove them.
    glDisable(GL_CULL_FACE);
    glUseProgram(d.color.id());
    glUniformMatrix4fv(gl::uniform(d.color, "u_view_proj"), 1, GL_FALSE,
                       glm::value_ptr(d.view_proj));
    // The list named opaque is alpha-blended too, so line colours can fade out. Lines are drawn in
    // the order queued, with no depth sort.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    d.draw_lines(d.line_opaque);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    d.draw_lines(d.line_additive);

    if (!d.particle_batches.empty())
    {
        glUseProgram(d.particle.id());
        glUniformMatrix4fv(gl::uniform(d.particle, "u_view_proj"), 1, GL_FALSE,
                           glm::value_ptr(d.view_proj));
        // The camera's own axes in world space; spreading the corners along them keeps the
        // billboards parallel to the screen.
        glm::vec3 right = d.camera.rotation * glm::vec3(1, 0, 0);
        glm::vec3 up = d.camera.rotation * glm::vec3(0, 1, 0);
        glUniform3fv(gl::uniform(d.particle, "u_right"), 1, glm::value_ptr(right));
        glUniform3fv(gl::uniform(d.particle, "u_up"), 1, glm::value_ptr(up));
        glBindVertexArray(d.particle_vao.id());
        glBindBuffer(GL_ARRAY_BUFFER, d.particle_buffer.id());
        // One upload serves all batches; the loop below just points the attributes at each batch's
        // slice.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.particle_data.size() * sizeof(glm::vec4)),
                     d.particle_data.data(), GL_STREAM_DRAW);
        for (const ParticleBatch& b : d.particle_batches)
        {
            glBlendFunc(GL_SRC_ALPHA, b.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            // At 32 bytes a particle, a batch with first = 10 starts at byte 320.
            const size_t base = b.first * 2 * sizeof(glm::vec4);
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec4),
                                  reinterpret_cast<void*>(base));
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec4),
                                  reinterpret_cast<void*>(base + sizeof(glm::vec4)));
            // Four strip corners make the quad, repeated once per particle.
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(b.count));
            ++d.stats.draw_calls;
        }
    }

    // Undoes the state set for blending, so code that draws afterwards can write depth and clear
    // it.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    // Runs after the last draw, when no texture handle fetched for this frame is still needed.
    d.texture_cache.collect_garbage();
}
} // namespace platform

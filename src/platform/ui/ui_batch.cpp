/*
 * Collects textured quads for a frame and draws them in the order given, with one draw call for
 * each run of neighbouring quads that share a texture. begin() empties the lists and sets the
 * screen size, add() turns a quad into six vertices and extends or opens a run, and end() uploads
 * the vertices and draws the runs. What differs between quads, such as partial fill, text and
 * outline, travels in the vertices, so pictures and letters share one shader. create() and end()
 * need a current OpenGL context.
 */
#include "platform/ui/ui_batch.h"

#include "platform/render/gl.h"
#include "platform/render/texture_cache.h"

#include <vector>

namespace platform
{
namespace
{
// Positions are in pixels from the bottom-left corner, y up. On a screen 1920 wide, x = 960
// becomes 0, the middle of clip space.
constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec4 a_fill;    // method (-1 none), amount, text, outline width
layout(location = 5) in vec4 a_outline;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec4 v_fill;
out vec4 v_outline;
void main()
{
    v_uv = a_uv;
    v_color = a_color;
    v_local = a_local;
    v_fill = a_fill;
    v_outline = a_outline;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A filled quad drops the pixels past its amount, measured along local x (method 0), local y (1)
// or the clockwise angle from straight up (others): directly right of the centre is 0.25. For
// text, alpha 0.5 marks the letter's edge. With a spread of 4 and one texel to a pixel, w is
// 0.0625, so the ramp runs from 0.4375 to 0.5625, exactly one texel of the field.
constexpr const char* kFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec4 v_fill;
in vec4 v_outline;
uniform sampler2D u_tex;
uniform float u_spread; // a distance field's texels each way of the edge; 0 for a picture
out vec4 o_color;
void main()
{
    if (v_fill.x > -0.5)
    {
        float t;
        if (v_fill.x < 0.5)
            t = v_local.x;
        else if (v_fill.x < 1.5)
            t = v_local.y;
        else
        {
            vec2 d = v_local - vec2(0.5);
            t = fract(atan(d.x, d.y) / 6.2831853 + 1.0);
        }
        if (t > v_fill.y || v_fill.y <= 0.0)
            discard;
    }
    vec4 tex = texture(u_tex, v_uv);
    if (v_fill.z > 0.5)
    {
        float dist = tex.a;
        // Half a screen pixel in field units, from how far the pixel reaches across the atlas.
        // The field's own change between pixels would not do: across a stroke thinner than a
        // pixel it rises and falls again, reads as no change, and the stroke's pixels (all just
        // outside its edge) would be cut off rather than shaded.
        vec2 texels = fwidth(v_uv) * vec2(textureSize(u_tex, 0));
        float w = u_spread > 0.0 ? max(0.25 * (texels.x + texels.y) / (2.0 * u_spread), 0.005)
                                 : max(fwidth(dist) * 0.75, 0.01);
        // The share of the pixel inside the edge: a straight ramp across the pixel, so that a
        // thin stroke's ink, split between two pixels, adds up to what one would show.
        float fill = clamp((dist - 0.5) / (2.0 * w) + 0.5, 0.0, 1.0);
        float edge = 0.5 - v_fill.w;
        float outer = v_fill.w > 0.0 ? clamp((dist - edge) / (2.0 * w) + 0.5, 0.0, 1.0) : 0.0;
        // The letter over its outline. The colour is not darkened by the coverage: the blend
        // applies it, and doing both would square it and fade thin strokes out of small text.
        float fa = fill * v_color.a, oa = outer * v_outline.a;
        float a = fa + oa * (1.0 - fa);
        vec3 rgb = a > 0.0 ? (v_color.rgb * fa + v_outline.rgb * oa * (1.0 - fa)) / a : v_color.rgb;
        o_color = vec4(rgb, a);
    }
    else
        o_color = tex * v_color;
}
)";

// Mirrors the shader's inputs. A field added here also needs an entry in create()'s attribute
// table and an input in kVertex.
struct Vertex
{
    glm::vec2 pos, uv;
    glm::vec4 color;
    glm::vec2 local;
    glm::vec4 fill;
    glm::vec4 outline;
};

// A stretch of vertices drawn with one texture. It shares ownership of the texture, keeping it
// alive until the next begin().
struct Run
{
    TexturePtr texture;
    size_t first, count; // vertices
};
} // namespace

struct UiBatch::Impl
{
    // Borrowed from the caller of create(), so the cache must outlive the batch.
    TextureCache* textures = nullptr;
    gl::Program program;
    gl::VertexArray vao;
    gl::Buffer buffer;
    glm::ivec2 viewport{0};
    std::vector<Vertex> vertices;
    std::vector<Run> runs;
    int draw_calls = 0;
};

UiBatch::UiBatch(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, as unique_ptr needs in order to delete it.
UiBatch::~UiBatch() = default;
int UiBatch::draw_calls() const
{
    return impl_->draw_calls;
}

// Returns null if the shader does not build, with the reason in error when that is not null.
std::unique_ptr<UiBatch> UiBatch::create(TextureCache& textures, std::string* error)
{
    auto d = std::make_unique<Impl>();
    d->textures = &textures;
    std::string why;
    d->program = gl::make_program(kVertex, kFragment, &why);
    if (!d->program)
    {
        if (error)
            *error = "interface shader: " + why;
        return nullptr;
    }
    d->vao = gl::make_vertex_array();
    d->buffer = gl::make_buffer();
    glBindVertexArray(d->vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, d->buffer.id());
    struct Attr
    {
        GLint size;
        size_t offset;
    };
    // The position in this table is the attribute's location in kVertex, so the order must match.
    const Attr attrs[] = {{2, offsetof(Vertex, pos)},   {2, offsetof(Vertex, uv)},
                          {4, offsetof(Vertex, color)}, {2, offsetof(Vertex, local)},
                          {4, offsetof(Vertex, fill)},  {4, offsetof(Vertex, outline)}};
    for (GLuint i = 0; i < 6; ++i)
    {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attrs[i].size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(attrs[i].offset));
    }
    glBindVertexArray(0);
    return std::unique_ptr<UiBatch>(new UiBatch(std::move(d)));
}

void UiBatch::begin(glm::ivec2 viewport)
{
    impl_->viewport = viewport;
    impl_->vertices.clear();
    impl_->runs.clear();
    impl_->draw_calls = 0;
}

void UiBatch::add(const UiQuad& q, const TexturePtr& texture)
{
    Impl& d = *impl_;
    // Only the last run is compared, since merging with an earlier one would change what covers
    // what. Textures A, A, B, A give three runs.
    if (d.runs.empty() || d.runs.back().texture != texture)
        d.runs.push_back({texture, d.vertices.size(), 0});
    // Packed as the shader reads it: -1 in the first slot turns the fill test off.
    glm::vec4 fill(q.filled ? float(int(q.fill_method)) : -1.0f, q.fill_amount,
                   q.text ? 1.0f : 0.0f, q.outline_width);
    // Corners go bottom-left, bottom-right, top-right, top-left. v runs down the atlas, so the
    // bottom corners take the larger v, uv.w, while local runs upwards.
    const glm::vec2 uv[4] = {
        {q.uv.x, q.uv.w}, {q.uv.z, q.uv.w}, {q.uv.z, q.uv.y}, {q.uv.x, q.uv.y}};
    const glm::vec2 local[4] = {{q.local.x, q.local.y},
                                {q.local.z, q.local.y},
                                {q.local.z, q.local.w},
                                {q.local.x, q.local.w}};
    auto v = [&](int i) {
        return Vertex{q.corners[i], uv[i], q.color.vec(), local[i], fill, q.outline.vec()};
    };
    // Two triangles, 0-1-2 and 0-2-3, with the shared corners repeated because there is no index
    // buffer.
    d.vertices.insert(d.vertices.end(), {v(0), v(1), v(2), v(0), v(2), v(3)});
    d.runs.back().count += 6;
}

void UiBatch::end()
{
    Impl& d = *impl_;
    if (d.vertices.empty())
        return;
    // The quads lie at depth 0 and must cover the scene whatever depth it left. Culling is off so
    // that mirrored quads show too.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors: weighting it by itself would square it, so 0.5 over an empty
    // target would store 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, d.viewport.x, d.viewport.y);
    glUseProgram(d.program.id());
    glUniform2f(gl::uniform(d.program, "u_screen"), float(d.viewport.x), float(d.viewport.y));
    glUniform1i(gl::uniform(d.program, "u_tex"), 0);
    glBindVertexArray(d.vao.id());
    // The vertex array does not remember this binding, and glBufferData needs it.
    glBindBuffer(GL_ARRAY_BUFFER, d.buffer.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(Vertex)), d.vertices.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    const GLint spread = gl::uniform(d.program, "u_spread");
    for (const Run& r : d.runs)
    {
        glBindTexture(GL_TEXTURE_2D, d.textures->get(r.texture));
        // Set for each run, as pictures and distance fields can alternate within a frame.
        glUniform1f(spread, r.texture ? r.texture->field_spread : 0.0f);
        glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(r.count));
        ++d.draw_calls;
    }
    glBindVertexArray(0);
    // Leaves blending off and depth testing on, whatever they were before.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}
} // namespace platform

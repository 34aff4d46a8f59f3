// GLSL sources of the 3D draw path (GLSL 3.30 core).
#pragma once

namespace platform::shaders
{
// One instance is one mesh placement. i_model takes attribute locations 3 to 6, a location for
// each matrix column, which is why i_color starts at 7. The world position is computed once and
// put through both the camera and the light matrix, so the shadow lookup in kLitFragment compares
// against the depth kDepthVertex gives the same point. i_params.w scales the UVs: 2 repeats a
// wrapping texture twice.
inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in mat4 i_model;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_dim;
layout(location = 9) in vec4 i_params; // texture impact, emission, unlit, tiling
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
out vec3 v_world;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_dim;
out vec4 v_params;
out vec4 v_light;
void main()
{
    vec4 w = i_model * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_uv = a_uv * i_params.w;
    v_color = i_color;
    v_dim = i_dim;
    v_params = i_params;
    v_light = u_light_view_proj * w;
    gl_Position = u_view_proj * w;
}
)";

inline constexpr const char* kLitFragment = R"(#version 330 core
in vec3 v_world;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_dim;
in vec4 v_params;
in vec4 v_light;
uniform sampler2D u_tex;
uniform sampler2DShadow u_shadow;
uniform float u_shadows_on;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_camera;
uniform vec3 u_fog_color;
uniform vec3 u_fog; // start, end, on
out vec4 o_color;

float shadow_term()
{
    if (u_shadows_on < 0.5)
        return 1.0;
    vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0)
        return 1.0;
    // One filtered compare is a 2 x 2 percentage-closer filter: soft enough at this size.
    return texture(u_shadow, vec3(p.xy, p.z - 0.0015));
}

void main()
{
    // Face normals from screen derivatives: every mesh reads as flat low-poly facets.
    vec3 n = normalize(cross(dFdx(v_world), dFdy(v_world)));
    vec3 to_camera = u_camera - v_world;
    if (dot(n, to_camera) < 0.0)
        n = -n;
    vec4 tex = v_params.x > 0.0 ? texture(u_tex, v_uv) : vec4(1.0);
    vec3 tint = mix(vec3(1.0), tex.rgb, v_params.x);
    vec3 color;
    if (v_params.z > 0.5)
    {
        color = v_color.rgb * tint;
    }
    else
    {
        float ndl = max(dot(n, -u_light_dir), 0.0);
        float lit = min(ndl * 1.35, 1.0) * shadow_term();
        vec3 base = mix(v_dim.rgb, v_color.rgb, lit) * tint;
        vec3 light = mix(u_ambient, u_light_color, lit) * (0.94 + 0.06 * n.y);
        color = base * light;
    }
    color += v_color.rgb * v_params.y;
    float d = length(to_camera);
    float f = clamp((d - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0) * u_fog.z;
    color = mix(color, u_fog_color, f);
    o_color = vec4(color, v_color.a * tex.a);
}
)";

// Multiplies the same matrices as kLitVertex and reads the same locations 0 and 3, so one set of
// mesh and instance attributes can feed both passes.
inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 3) in mat4 i_model;
uniform mat4 u_light_view_proj;
void main() { gl_Position = u_light_view_proj * i_model * vec4(a_pos, 1.0); }
)";

// The body is empty because the depth value comes from gl_Position without any shader output.
inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Builds one triangle larger than the screen from gl_VertexID alone: ids 0, 1 and 2 give (-1,-1),
// (3,-1) and (-1,3). With z equal to w the depth comes out as 1, so a strict less-than test
// against a buffer cleared to 1 would reject the sky.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 v_ndc;
void main()
{
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel on the near and far planes and takes the difference as the view ray. Rays
// level or downward show u_horizon, and rays with dir.y of 0.35 or more, about 20 degrees up, show
// u_top.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 v_ndc;
uniform mat4 u_inv_view_proj;
uniform vec3 u_top;
uniform vec3 u_horizon;
out vec4 o_color;
void main()
{
    vec4 a = u_inv_view_proj * vec4(v_ndc, -1.0, 1.0);
    vec4 b = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = smoothstep(0.0, 0.35, dir.y);
    o_color = vec4(mix(u_horizon, u_top, t), 1.0);
}
)";

// Positions are already in world space, so there is no model matrix.
inline constexpr const char* kColorVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
uniform mat4 u_view_proj;
out vec4 v_color;
void main()
{
    v_color = a_color;
    gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

inline constexpr const char* kColorFragment = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

// Ids 0 to 3 give the corners (-1,-1), (1,-1), (-1,1) and (1,1), in triangle strip order. Both
// attributes must advance per instance, as the four corners share one centre. Corners span 2
// units, hence the half: a size of 4 reaches 2 each way, provided u_right and u_up have unit
// length.
inline constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec4 i_pos_size;
layout(location = 1) in vec4 i_color;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec4 v_color;
out vec2 v_corner;
void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    v_corner = corner;
    v_color = i_color;
    vec3 p = i_pos_size.xyz + (u_right * corner.x + u_up * corner.y) * (i_pos_size.w * 0.5);
    gl_Position = u_view_proj * vec4(p, 1.0);
}
)";

// r is the distance from the centre in radii: alpha is full up to 0.55 and fades to nothing at 1,
// which rounds the square off.
inline constexpr const char* kParticleFragment = R"(#version 330 core
in vec4 v_color;
in vec2 v_corner;
out vec4 o_color;
void main()
{
    float r = length(v_corner);
    if (r > 1.0)
        discard;
    float a = 1.0 - smoothstep(0.55, 1.0, r);
    o_color = vec4(v_color.rgb, v_color.a * a);
}
)";
} // namespace platform::shaders

/*
 * Builds simple solids and flat shapes as indexed triangle meshes and hands out shared copies by
 * name. Each maker adds vertices and triangles without care for winding, then calls
 * orient_outwards() with a reference point behind or inside the surface, and last finish(), which
 * sets the name and the bounds. Cylinder, capsule and cone all go through revolve(), which spins a
 * profile around y. The named meshes are built together on the first lookup and then shared.
 */
#include "platform/mesh/mesh.h"

#include <algorithm>
#include <cctype>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <map>
#include <memory>

namespace platform
{
namespace
{
// Our space is left-handed with +z forward: seen from outside, triangles wind clockwise. The
// shaders derive face normals from screen derivatives, so winding only matters for culling.
void add_triangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c)
{
    m.indices.insert(m.indices.end(), {a, b, c});
}

uint32_t add_vertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv)
{
    m.vertices.push_back({p, n, uv});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// A quad from four corners; its own four vertices keep the faces flat. orient_outwards() fixes
// the winding afterwards.
void add_quad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n)
{
    // Corners go round the face in order, and both triangles share the a-c diagonal. For the first
    // quad of a mesh the indices are 0,2,1 and 0,3,2.
    uint32_t i0 = add_vertex(m, a, n, {0, 0});
    uint32_t i1 = add_vertex(m, b, n, {1, 0});
    uint32_t i2 = add_vertex(m, c, n, {1, 1});
    uint32_t i3 = add_vertex(m, d, n, {0, 1});
    add_triangle(m, i0, i2, i1);
    add_triangle(m, i0, i3, i2);
}

void finish(MeshData& m, const char* name)
{
    m.name = name;
    if (m.vertices.empty())
        return;
    // Starts from a real vertex and not from zero, so a mesh that lies away from the origin does
    // not get the origin in its bounds.
    m.bounds_min = m.bounds_max = m.vertices[0].position;
    for (const MeshVertex& v : m.vertices)
    {
        m.bounds_min = glm::min(m.bounds_min, v.position);
        m.bounds_max = glm::max(m.bounds_max, v.position);
    }
}

// Fixes each triangle's winding so its face points away from `inside_of` (for the round shapes,
// where getting every loop's order right by hand is error-prone).
void orient_outwards(MeshData& m, auto&& centre_for)
{
    // Needs the triangles complete and the positions final; it swaps indices only and leaves the
    // vertex normals alone.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    {
        glm::vec3 a = m.vertices[m.indices[t]].position;
        glm::vec3 b = m.vertices[m.indices[t + 1]].position;
        glm::vec3 c = m.vertices[m.indices[t + 2]].position;
        glm::vec3 face = glm::cross(b - a, c - a); // right-handed normal of a->b->c
        // Points from the reference point to the triangle's middle. The reference may depend on
        // that middle, which lets long or flat shapes use a nearer point than the origin.
        glm::vec3 out = (a + b + c) / 3.0f - centre_for((a + b + c) / 3.0f);
        // In our left-handed space, a->b->c is clockwise seen from the side cross() points to.
        if (glm::dot(face, out) < 0)
            std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}
} // namespace

MeshData make_box(glm::vec3 size)
{
    MeshData m;
    glm::vec3 h = size * 0.5f;
    const glm::vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (glm::vec3 normal : n)
    {
        // Two axes spanning the face.
        glm::vec3 u = std::abs(normal.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // For size (2, 4, 6) and the +x face, u is y and v is z, so c is (1, 0, 0), uu is (0, 2,
        // 0) and vv is (0, 0, 3). The corners are then x = 1, y = ±2, z = ±3.
        glm::vec3 v = glm::cross(normal, u);
        glm::vec3 c = normal * h;
        glm::vec3 uu = u * h, vv = v * h;
        add_quad(m, c - uu - vv, c + uu - vv, c + uu + vv, c - uu + vv, normal);
    }
    orient_outwards(m, [](glm::vec3) { return glm::vec3(0); });
    finish(m, "box");
    return m;
}

MeshData make_sphere(float radius, int segments, int rings)
{
    MeshData m;
    const float pi = glm::pi<float>();
    // Both loops include their end, giving (rings + 1) * (segments + 1) vertices. The last column
    // repeats the first one's positions with u = 1, so the texture does not run backwards across
    // the seam. Segments and rings must not be zero, as both are divisors.
    for (int r = 0; r <= rings; ++r)
    {
        float phi = pi * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s)
        {
            float theta = 2 * pi * float(s) / float(segments);
            glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi),
                        std::sin(phi) * std::sin(theta));
            add_vertex(m, n * radius, n, {float(s) / float(segments), 1 - float(r) / float(rings)});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            // A row holds segments + 1 vertices. With 4 segments, r = 1 and s = 2 give a = 7, b =
            // 8 and, one row on, c = 12, d = 13.
            uint32_t a = uint32_t(r * (segments + 1) + s), b = a + 1;
            uint32_t c = a + uint32_t(segments + 1), d = c + 1;
            // In the first row a and b both lie on the pole, and in the last row c and d do, so
            // one triangle of each pair would have no area and is left out.
            if (r != 0)
                add_triangle(m, a, b, c);
            if (r != rings - 1)
                add_triangle(m, b, d, c);
        }
    orient_outwards(m, [](glm::vec3) { return glm::vec3(0); });
    finish(m, "sphere");
    return m;
}

namespace
{
// A ring-built solid of revolution around y: profile points (radius, y) from bottom to top, with
// flat caps where the radius at an end is not zero.
MeshData revolve(const std::vector<glm::vec2>& profile, int segments, const char* name,
                 auto&& centre_for)
{
    MeshData m;
    const float pi = glm::pi<float>();
    const int rows = int(profile.size());
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s <= segments; ++s)
        {
            float theta = 2 * pi * float(s) / float(segments);
            glm::vec3 dir(std::cos(theta), 0, std::sin(theta));
            glm::vec3 p = dir * profile[r].x + glm::vec3(0, profile[r].y, 0);
            // The texture's v divides by rows - 1, so a profile needs at least two points. Rows
            // are spaced evenly in v whatever their distance along the profile.
            add_vertex(m, p, dir, {float(s) / float(segments), float(r) / float(rows - 1)});
        }
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s)
        {
            uint32_t a = uint32_t(r * (segments + 1) + s), b = a + 1;
            uint32_t c = a + uint32_t(segments + 1), d = c + 1;
            // A row of zero radius is a single point, so the triangle with its edge on that row is
            // dropped. For a cone this leaves one triangle per segment, from the base to the tip.
            if (profile[r].x > 1e-6f)
                add_triangle(m, a, b, c);
            if (profile[r + 1].x > 1e-6f)
                add_triangle(m, b, d, c);
        }
    for (int end = 0; end < 2; ++end)
    {
        const glm::vec2 p = end == 0 ? profile.front() : profile.back();
        if (p.x <= 1e-6f)
            continue;
        glm::vec3 n(0, end == 0 ? -1.0f : 1.0f, 0);
        // The cap gets its own centre and rim vertices, because the side's rim vertices carry
        // sideways normals and other texture coordinates.
        uint32_t centre = add_vertex(m, {0, p.y, 0}, n, {0.5f, 0.5f});
        uint32_t first = uint32_t(m.vertices.size());
        for (int s = 0; s <= segments; ++s)
        {
            float theta = 2 * pi * float(s) / float(segments);
            add_vertex(m, {std::cos(theta) * p.x, p.y, std::sin(theta) * p.x}, n,
                       {0.5f + 0.5f * std::cos(theta), 0.5f + 0.5f * std::sin(theta)});
        }
        // A fan around the centre. Both caps use the same order, so one of them starts out wound
        // the wrong way until orient_outwards() turns it.
        for (int s = 0; s < segments; ++s)
            add_triangle(m, centre, first + uint32_t(s), first + uint32_t(s) + 1);
    }
    orient_outwards(m, centre_for);
    finish(m, name);
    return m;
}
} // namespace

MeshData make_cylinder(float radius, float height, int segments)
{
    float h = height * 0.5f;
    return revolve({{radius, -h}, {radius, h}}, segments, "cylinder",
                   [](glm::vec3) { return glm::vec3(0); });
}

MeshData make_capsule(float radius, float height, int segments, int rings)
{
    const float pi = glm::pi<float>();
    // Half the length of the straight part: radius 0.5 and height 2 give 0.5. A height below twice
    // the radius gives 0, so the result is a sphere of that radius, taller than asked for.
    float half_body = std::max(0.0f, height * 0.5f - radius);
    std::vector<glm::vec2> profile;
    for (int r = 0; r <= rings; ++r) // bottom hemisphere, pole first
    {
        float a = -pi / 2 + (pi / 2) * float(r) / float(rings);
        profile.push_back({radius * std::cos(a), -half_body + radius * std::sin(a)});
    }
    // The equator is written a second time at +half_body; the strip between the two equator rows
    // is the straight body.
    for (int r = 0; r <= rings; ++r) // top hemisphere, ending at the pole
    {
        float a = (pi / 2) * float(r) / float(rings);
        profile.push_back({radius * std::cos(a), half_body + radius * std::sin(a)});
    }
    // The cosine of a rounded pi / 2 is not exactly zero, so the poles are set by hand; otherwise
    // a large radius could pass revolve()'s threshold and gain a tiny cap.
    profile.front().x = profile.back().x = 0;
    // The reference is the nearest point on the capsule's inner axis: the hemisphere's own centre
    // at the ends, and the same height along the body.
    return revolve(profile, segments, "capsule", [half_body](glm::vec3 p) {
        return glm::vec3(0, std::clamp(p.y, -half_body, half_body), 0);
    });
}

MeshData make_cone(float radius, float height, int segments)
{
    // The base sits at y = 0, not centred as the cylinder is. The reference is raised to 0.3 of
    // the height because a point on the base plane would give the base triangles no outward
    // direction.
    return revolve({{radius, 0}, {0, height}}, segments, "cone",
                   [height](glm::vec3) { return glm::vec3(0, height * 0.3f, 0); });
}

MeshData make_plane(float size, int cells)
{
    MeshData m;
    // At least one cell, which also keeps the divisions by `cells` valid.
    cells = std::max(1, cells);
    float h = size * 0.5f, step = size / float(cells);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            add_vertex(m, {-h + step * float(x), 0, -h + step * float(z)}, {0, 1, 0},
                       {float(x) / float(cells), float(z) / float(cells)});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x)
        {
            uint32_t a = uint32_t(z * (cells + 1) + x), b = a + 1;
            uint32_t c = a + uint32_t(cells + 1), d = c + 1;
            add_triangle(m, a, b, c);
            add_triangle(m, b, d, c);
        }
    // A flat sheet has no inside, so the reference lies straight below each triangle and all of
    // them face up.
    orient_outwards(m, [](glm::vec3 p) { return glm::vec3(p.x, -1, p.z); });
    finish(m, "plane");
    return m;
}

MeshData make_quad()
{
    MeshData m;
    add_quad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    // The reference lies at z = 1, behind the sheet, so it faces -z like its normal.
    orient_outwards(m, [](glm::vec3 p) { return glm::vec3(p.x, p.y, 1); });
    finish(m, "quad");
    return m;
}

namespace
{
std::string lower(std::string_view s)
{
    std::string out(s);
    // The cast matters: tolower() is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

const std::vector<std::string>& builtin_mesh_names()
{
    // Kept by hand in step with the keys in builtin_mesh(); the alias "cube" is accepted there but
    // not listed here.
    static const std::vector<std::string> names = {"box",   "sphere", "cylinder", "capsule",
                                                   "plane", "cone",   "quad"};
    return names;
}

const MeshData* builtin_mesh(std::string_view name)
{
    // Built once, on the first call, with each maker's default arguments. The map is not changed
    // afterwards, so returned pointers stay valid until the program ends, and they remain owned by
    // the map.
    static const std::map<std::string, std::unique_ptr<MeshData>> meshes = [] {
        std::map<std::string, std::unique_ptr<MeshData>> out;
        out["box"] = std::make_unique<MeshData>(make_box());
        out["sphere"] = std::make_unique<MeshData>(make_sphere());
        out["cylinder"] = std::make_unique<MeshData>(make_cylinder());
        out["capsule"] = std::make_unique<MeshData>(make_capsule());
        out["plane"] = std::make_unique<MeshData>(make_plane());
        out["cone"] = std::make_unique<MeshData>(make_cone());
        out["quad"] = std::make_unique<MeshData>(make_quad());
        return out;
    }();
    // "Cube" becomes "cube" and then "box"; an unknown name gives null.
    std::string key = lower(name);
    if (key == "cube")
        key = "box";
    auto it = meshes.find(key);
    return it == meshes.end() ? nullptr : it->second.get();
}
} // namespace platform

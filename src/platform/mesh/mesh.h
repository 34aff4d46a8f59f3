// Meshes as CPU data: the built-in procedural shapes by name, in the engine's usual sizes (box 1,
// sphere diameter 1, cylinder and capsule 2 high with radius 0.5, plane 10 x 10 facing up, cone 1
// high). Below both physics (mesh colliders) and the renderer (which uploads them).
#pragma once

#include "platform/core/component.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
struct MeshVertex
{
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData
{
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // triangles, clockwise seen from outside (left-handed)
    glm::vec3 bounds_min{0};
    glm::vec3 bounds_max{0};
};

MeshData make_box(glm::vec3 size = glm::vec3(1));
MeshData make_sphere(float radius = 0.5f, int segments = 16, int rings = 10);
MeshData make_cylinder(float radius = 0.5f, float height = 2, int segments = 16);
MeshData make_capsule(float radius = 0.5f, float height = 2, int segments = 16, int rings = 8);
MeshData make_plane(float size = 10, int cells = 1);
MeshData make_cone(float radius = 0.5f, float height = 1, int segments = 16);
MeshData make_quad(); // 1 x 1 in the xy plane, facing -z (towards a default camera)

// The built-in mesh of this name ("box"/"Cube", "sphere", "cylinder", "capsule", "plane", "cone",
// "quad"; case-insensitive), or null. Built once, shared, never freed.
const MeshData* builtin_mesh(std::string_view name);
// The names builtin_mesh() accepts, for data-fault messages.
const std::vector<std::string>& builtin_mesh_names();

// A component that shows a mesh (the mesh renderer): a mesh collider without a mesh of its own
// takes this one, without knowing who draws it.
class MeshSource : public Component
{
public:
    virtual const MeshData* mesh_data() const = 0; // null for an unknown mesh
};
} // namespace platform

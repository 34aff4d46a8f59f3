/*
 * Implements the material slots of a mesh renderer and the lookup of its mesh by name. Reading
 * through material() or materials() replaces shared entries in the slots with private copies,
 * while the shared accessors leave the slots as they are. The renderer remembers its copies by
 * weak pointer, so the slots and outside holders alone keep them alive.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"

#include <algorithm>

namespace platform
{
GW_COMPONENT(MeshRenderer)
{
    GW_FIELD(mesh);
    GW_FIELD(sharedMaterials);
    GW_FIELD(castShadows);
}

void MeshRenderer::awake()
{
    if (!mesh_data())
    {
        std::string names;
        for (const std::string& n : builtin_mesh_names())
            names += (names.empty() ? "" : ", ") + n;
        report_fault(*this, "mesh", "unknown mesh \"" + *mesh + "\" (" + names + ")");
    }
}

const MeshData* MeshRenderer::mesh_data() const
{
    // Looks the mesh up again when the name has changed since the last call, or when the last
    // lookup found nothing. An unknown name is thus retried on each call.
    if (resolved_name_ != *mesh || !mesh_data_)
    {
        resolved_name_ = *mesh;
        mesh_data_ = builtin_mesh(*mesh);
    }
    return mesh_data_;
}

bool MeshRenderer::is_own(const MaterialPtr& m) const
{
    // An expired entry locks to null and would match a null m, so own_copy tests for null before
    // it asks.
    return std::any_of(own_copies_.begin(), own_copies_.end(),
                       [&](const std::weak_ptr<Material>& w) { return w.lock() == m; });
}

MaterialPtr MeshRenderer::own_copy(const MaterialPtr& m)
{
    // Returning an own copy unchanged is what makes repeated material() calls yield the same
    // object.
    if (!m || is_own(m))
        return m;
    // A copy nobody holds can never come back into a slot.
    std::erase_if(own_copies_, [](const std::weak_ptr<Material>& w) { return w.expired(); });
    auto copy = std::make_shared<Material>(*m);
    copy->set_name(m->name() + " (Instance)");
    own_copies_.push_back(copy);
    return copy;
}

MaterialPtr MeshRenderer::material()
{
    if (sharedMaterials.empty())
        return nullptr;
    sharedMaterials[0] = own_copy(sharedMaterials[0]);
    return sharedMaterials[0];
}

std::vector<MaterialPtr> MeshRenderer::materials()
{
    // Slots are handled one by one: two slots that share one material end up with two separate
    // copies.
    for (MaterialPtr& m : sharedMaterials)
        m = own_copy(m);
    return {sharedMaterials.begin(), sharedMaterials.end()};
}

void MeshRenderer::set_material(MaterialPtr m)
{
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials[0] = std::move(m);
}

void MeshRenderer::set_materials(std::span<const MaterialPtr> list)
{
    sharedMaterials.assign(list.begin(), list.end());
}

MaterialPtr MeshRenderer::shared_material() const
{
    return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
}
} // namespace platform

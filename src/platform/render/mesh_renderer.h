// Mesh renderers: a mesh by name and a list of materials, one per sub-mesh slot. The listed
// materials are shared assets; material() / materials() first give this renderer its own copies
// (made once, kept), so changing them changes this object only. shared_material() and
// shared_materials() read and write the list without copying.
#pragma once

#include "platform/core/fixed.h"
#include "platform/core/list_alloc.h"
#include "platform/mesh/mesh.h"
#include "platform/render/material_codec.h"

#include <span>
#include <string>
#include <vector>

namespace platform
{
class MeshRenderer final : public MeshSource
{
public:
    Fixed<std::string> mesh{std::string("box")}; // a built-in mesh name (see builtin_mesh)
    // Pooled: every copy of a template fills a list of its own, and a wave makes hundreds.
    PooledList<MaterialPtr> sharedMaterials;
    bool castShadows = true;

    // This renderer's own copy of the first material (null when it has none).
    MaterialPtr material();
    // This renderer's own copies of every slot (the list itself is a copy: assign it back with
    // set_materials to change slots).
    std::vector<MaterialPtr> materials();
    void set_material(MaterialPtr m);
    void set_materials(std::span<const MaterialPtr> list);
    void set_materials(const std::vector<MaterialPtr>& list) { set_materials(std::span(list)); }

    MaterialPtr shared_material() const;
    const PooledList<MaterialPtr>& shared_materials() const { return sharedMaterials; }
    void set_shared_material(MaterialPtr m) { set_material(std::move(m)); }

    const MeshData* mesh_data() const override; // null for an unknown mesh name

private:
    void awake() override;
    bool is_own(const MaterialPtr& m) const;
    MaterialPtr own_copy(const MaterialPtr& m);

    // The copies made for this renderer: one put back into a slot later is still its own.
    std::vector<std::weak_ptr<Material>> own_copies_;
    mutable const MeshData* mesh_data_ = nullptr;
    mutable std::string resolved_name_;
};
} // namespace platform

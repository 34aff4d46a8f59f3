/*
 * Turns a freeze level into a colour, a texture and a texture impact on one renderer's materials.
 * At start the material list is taken from the object's own renderer, then replaced by the skinned
 * one's if that is set. UpdateIceTimer works out the values for a level once and has show write
 * them to all materials or to the chosen slots.
 */
#include "damage/material_lerp.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/render/material_codec.h"
#include "platform/render/mesh_renderer.h"

#include <string>

namespace game
{
GW_COMPONENT(MaterialLerp)
{
    GW_FIELD(iceTex);
    GW_FIELD(meshRenderer);
    GW_FIELD(skinMeshRenderer);
    GW_FIELD(iceColor);
    GW_FIELD(iceColorGradient);
    GW_FIELD(meshMaterials);
    GW_FIELD(specificMaterialNumbers);
    GW_FIELD(targetTimer);
    GW_OP(UpdateIceTimer);
}

void MaterialLerp::start()
{
    if (platform::MeshRenderer* own = get_component<platform::MeshRenderer>())
    {
        meshRenderer = own;
        meshMaterials = own->materials();
    }
    // Our engine has one renderer kind: a skinned body is a mesh renderer set in the editor.
    if (skinMeshRenderer)
        meshMaterials = skinMeshRenderer->materials();
}

void MaterialLerp::show(platform::Material& m, platform::Color color, float impact, bool iced)
{
    // One-way: nothing here puts the earlier texture back if the level drops to 1 or below.
    if (iced)
        m.set_main_texture(iceTex);
    m.set_color(platform::Material::color_id(), color);
    m.set_color(platform::Material::color_dim_id(), color);
    m.set_float(platform::Material::texture_impact_id(), impact);
}

void MaterialLerp::UpdateIceTimer(float animTime)
{
    if (meshMaterials.empty())
        return;
    bool iced = animTime > 1;
    float t = animTime - 1;
    // At level 1 both phases show the gradient's end and no texture, so the swap is not seen.
    platform::Color color = iceColorGradient.evaluate(iced ? 1 - t : animTime);
    // Level 0.25 gives gradient 0.25 and impact 0.75; level 1.5 gives 0.5 for both; level 2 gives
    // gradient 0 and impact 1.
    float impact = iced ? t : 1 - animTime;
    if (specificMaterialNumbers.empty())
    {
        for (const platform::MaterialPtr& m : meshMaterials)
            if (m)
                show(*m, color, impact, iced);
        return;
    }
    for (int slot : specificMaterialNumbers)
    {
        if (slot < 0 || static_cast<size_t>(slot) >= meshMaterials.size() ||
            !meshMaterials[static_cast<size_t>(slot)])
        {
            // A bad slot is skipped so that the others still freeze, and it is reported again on
            // each call.
            platform::report_fault(*this, "specificMaterialNumbers",
                                   "no material in slot " + std::to_string(slot));
            continue;
        }
        show(*meshMaterials[static_cast<size_t>(slot)], color, impact, iced);
    }
}
} // namespace game

// MaterialLerp: one renderer's part of the freeze. Up to level 1 its materials run along the
// colour gradient while their own texture fades out; past 1 they take the ice texture, which fades
// in as the colour runs back along the gradient.
#pragma once

#include "platform/anim/gradient.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/render/material.h"

#include <vector>

namespace platform
{
class MeshRenderer;
}

namespace game
{
class MaterialLerp final : public platform::Component
{
public:
    platform::TexturePtr iceTex;
    platform::Ref<platform::MeshRenderer> meshRenderer;     // the one on this object, at start
    platform::Ref<platform::MeshRenderer> skinMeshRenderer; // when set, frozen instead
    platform::Color iceColor;                               // kept for the editor only
    platform::Gradient iceColorGradient;                    // sampled at 0..1
    std::vector<platform::MaterialPtr> meshMaterials;       // the renderer's own copies
    std::vector<int> specificMaterialNumbers; // when not empty, only these slots freeze
    float targetTimer = 0;                    // kept for the editor only

    void UpdateIceTimer(float animTime);

private:
    void start() override;
    void show(platform::Material& m, platform::Color color, float impact, bool iced);
};
} // namespace game

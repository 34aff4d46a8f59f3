// Materials in data: a name from the material library ("material:car_red") or an inline object
// {"shader": "Lit", "color": ..., "colorDim": ..., "texture": "asphalt", "textureImpact": 1,
//  "emission": 0, "tiling": 1, "colors": {"_X": ...}, "floats": {"_Y": 0.5}}.
// An inline material is one asset: every copy of the object that holds it shares it.
#pragma once

#include "platform/core/registry.h"
#include "platform/render/material.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace platform
{
// Named materials that data can refer to; the asset loader (or a test) fills it.
void register_material(const std::string& name, MaterialPtr m);
MaterialPtr find_material(std::string_view name);
// Reads a material library file: one JSON object, material name -> material (inline form above).
// All or nothing: on any fault nothing is registered and `errors` names file and material.
bool load_material_library(const std::string& path, std::vector<std::string>& errors);

template <> struct FieldCodec<MaterialPtr>
{
    static std::string name() { return "material"; }
    static bool load(const Json& j, MaterialPtr& v, LoadContext& c);
    static void dump(const MaterialPtr& v, Json& out);
    static bool is_set(const MaterialPtr& v) { return v != nullptr; }
    // The material's own hash, made once for each of its generations.
    static void hash(const MaterialPtr& v, StateHasher& h)
    {
        h.value(v ? v->state_hash() : uint64_t{0});
    }
};

// A texture in data: a built-in texture name ("ice"), or null.
template <> struct FieldCodec<TexturePtr>
{
    static std::string name() { return "texture"; }
    static bool load(const Json& j, TexturePtr& v, LoadContext& c);
    static void dump(const TexturePtr& v, Json& out);
    static bool is_set(const TexturePtr& v) { return v != nullptr; }
    static void hash(const TexturePtr& v, StateHasher& h) { h.text(v ? v->name : std::string()); }
};
} // namespace platform

// Layer masks in data: a number (bit i selects layer i) or a list of layer names, resolved
// against the project's layers when the data loads.
#pragma once

#include "platform/core/registry.h"
#include "platform/physics/layers.h"

#include <cstdint>
#include <string>

namespace platform
{
struct LayerMask
{
    uint32_t value = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1u); }
    bool operator==(const LayerMask&) const = default;
};

// Reads the "layers", "layerCollisionMatrix" and "physics" keys of a project settings file into
// `layers`. A missing file keeps the defaults; a bad one gives false with `error` naming the file
// and the entry, and leaves `layers` as it was.
bool load_project_layers(const std::string& path, LayerSettings& layers, std::string& error);
// The same from the project settings already read from `path` (null: no file).
bool load_project_layers(const Json& project, const std::string& path, LayerSettings& layers,
                         std::string& error);

template <> struct FieldCodec<LayerMask>
{
    static std::string name() { return "layer mask"; }
    static bool load(const Json& j, LayerMask& v, LoadContext& c);
    static void dump(const LayerMask& v, Json& out);
};
} // namespace platform

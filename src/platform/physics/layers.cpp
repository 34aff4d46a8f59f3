/*
 * Keeps the layer names and a touch matrix of one 32-bit row per layer, and reads both from the
 * project settings. Loading starts from the defaults, takes the names first because the matrix
 * refers to layers by name, then clears the pairs that a row leaves out. The result reaches the
 * caller only when the whole input is valid.
 */
#include "platform/physics/layers.h"

#include <nlohmann/json.hpp>

namespace platform
{
LayerSettings::LayerSettings()
{
    names_[0] = "Default";
    rows_.fill(kAllLayers);
}

int LayerSettings::layer_of(std::string_view name) const
{
    // Unused layers have empty names, so without this an empty name would match the first of them.
    if (name.empty())
        return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (names_[i] == name)
            return i;
    return -1;
}

// Both rows are written to keep the matrix symmetric. `a` and `b` must be 0 to 31: they serve as
// index and shift count with no check here.
void LayerSettings::set_collide(int a, int b, bool touch)
{
    if (touch)
    {
        rows_[a] |= 1u << b;
        rows_[b] |= 1u << a;
    }
    else
    {
        rows_[a] &= ~(1u << b);
        rows_[b] &= ~(1u << a);
    }
}

bool LayerSettings::load(const nlohmann::json& project, LayerSettings& out, std::string& error)
{
    LayerSettings s;
    if (auto it = project.find("layers"); it != project.end())
    {
        if (!it->is_array() || it->size() > kLayerCount)
        {
            error = "layers: expected an array of at most 32 layer names";
            return false;
        }
        for (int i = 0; i < static_cast<int>(it->size()); ++i)
        {
            const nlohmann::json& n = (*it)[i];
            if (!n.is_string())
            {
                error = "layers[" + std::to_string(i) + "]: expected a name";
                return false;
            }
            std::string name = n.get<std::string>();
            // Entry 0 may repeat the preset "Default", hence the test against i. By the time later
            // entries are read, name 0 is the file's own, so "Default" may move to another layer.
            // Empty names may repeat.
            if (!name.empty() && s.layer_of(name) >= 0 && s.layer_of(name) != i)
            {
                error = "layers[" + std::to_string(i) + "]: \"" + name + "\" is used twice";
                return false;
            }
            s.names_[i] = std::move(name);
        }
    }
    if (auto it = project.find("layerCollisionMatrix"); it != project.end())
    {
        if (!it->is_object())
        {
            error = "layerCollisionMatrix: expected an object of layer name -> layer names";
            return false;
        }
        for (const auto& [row_name, row] : it->items())
        {
            const std::string where = "layerCollisionMatrix." + row_name;
            int a = s.layer_of(row_name);
            if (a < 0)
            {
                error = where + ": unknown layer \"" + row_name + "\"";
                return false;
            }
            if (!row.is_array())
            {
                error = where + ": expected an array of layer names";
                return false;
            }
            uint32_t listed = 0;
            for (const nlohmann::json& n : row)
            {
                int b = n.is_string() ? s.layer_of(n.get<std::string>()) : -1;
                if (b < 0)
                {
                    error = where + ": unknown layer " + n.dump();
                    return false;
                }
                listed |= 1u << b;
            }
            // Rows only ever clear pairs, so their order does not matter: if A lists B but B's row
            // omits A, the pair ends up apart. A row that omits its own layer stops that layer
            // touching itself, and unnamed layers, which cannot be listed, are cut off too.
            for (int b = 0; b < kLayerCount; ++b)
                if (!((listed >> b) & 1u))
                    s.set_collide(a, b, false);
        }
    }
    out = std::move(s);
    return true;
}
} // namespace platform

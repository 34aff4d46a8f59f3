/*
 * Turns the project settings into LayerSettings and JSON values into layer masks. Names in a mask
 * are looked up in the layers held by the load's Services, which start as the defaults on first
 * use. The project's layers therefore have to be in place before data that names them is loaded.
 */
#include "platform/physics/layer_mask.h"

#include "platform/core/load_context.h"
#include "platform/core/services.h"

#include <nlohmann/json.hpp>

namespace platform
{
GW_RECORD(PhysicsCapacity)
{
    GW_FIELD(expected_bodies).min(1).max(100000);
    GW_FIELD(expected_colliders).min(1).max(100000);
    GW_FIELD(expected_contacts).min(1).max(100000);
    GW_FIELD(expected_joints).min(0).max(100000);
    // The ceiling matches the 100000 joints allowed above at 6 rows each.
    GW_FIELD(expected_joint_rows).min(0).max(600000);
}

LayerSettings& Services::layers()
{
    if (!layers_)
        layers_ = std::make_shared<LayerSettings>();
    return *layers_;
}

bool load_project_layers(const std::string& path, LayerSettings& out, std::string& error)
{
    Json project;
    return read_settings_file(path, project, error) &&
           load_project_layers(project, path, out, error);
}

bool load_project_layers(const Json& project, const std::string& path, LayerSettings& out,
                         std::string& error)
{
    if (project.is_null())
        return true; // no project settings: the default layers
    LayerSettings layers;
    // Only an object reaches LayerSettings::load, so for other JSON `error` holds nothing from
    // this call and the text is given here.
    if (!project.is_object() || !LayerSettings::load(project, layers, error))
    {
        error = path + ": " + (project.is_object() ? error : "expected an object");
        return false;
    }
    PhysicsCapacity capacity;
    if (!load_settings_record(project, "physics", capacity, path, error))
        return false;
    // Has to follow the load, which replaces the whole object and its capacity with it.
    layers.set_capacity(capacity);
    out = layers;
    return true;
}

bool FieldCodec<LayerMask>::load(const Json& j, LayerMask& v, LoadContext& c)
{
    if (j.is_number_integer())
    {
        // -1 wraps to 0xffffffff and selects all 32 layers; bits above the low 32 are dropped.
        v.value = static_cast<uint32_t>(j.get<int64_t>());
        return true;
    }
    if (!j.is_array())
    {
        c.error("expected a layer mask: a number or a list of layer names");
        return false;
    }
    if (!c.services)
    {
        c.error("layer names need the project's layers, which only a world's load has");
        return false;
    }
    const LayerSettings& layers = c.services->layers();
    uint32_t mask = 0;
    for (const Json& n : j)
    {
        int layer = n.is_string() ? layers.layer_of(n.get<std::string>()) : -1;
        if (layer < 0)
        {
            c.error("unknown layer " + n.dump());
            return false;
        }
        // Names on layers 0 and 3 give 1 | 8 = 9. An empty list leaves 0, which selects no layer.
        mask |= 1u << layer;
    }
    v.value = mask;
    return true;
}

void FieldCodec<LayerMask>::dump(const LayerMask& v, Json& out)
{
    // A mask loaded from names is written as its number, which loads again without Services.
    out = v.value;
}
} // namespace platform

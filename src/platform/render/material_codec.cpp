/*
 * Turns JSON into materials and textures and back, and keeps one process-wide table of named
 * materials. A material value takes one of three routes: null clears the pointer, a string is
 * looked up in the table, and an object builds a new Material key by key. load_material_library
 * sends each entry of a file through that same object route and fills the table only after the
 * whole file has loaded. A reference by name therefore resolves only if its material was
 * registered before the referring data is read.
 */
#include "platform/render/material_codec.h"

#include "platform/core/load_context.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace platform
{
namespace
{
std::map<std::string, MaterialPtr, std::less<>>& library()
{
    // Built on the first call, so code that registers materials during static initialisation finds
    // a ready map. std::less<> lets find_material search with a string_view without making a
    // std::string.
    static std::map<std::string, MaterialPtr, std::less<>> materials;
    return materials;
}

const char* shader_name(ShaderKind k)
{
    switch (k)
    {
    case ShaderKind::Lit:
        return "Lit";
    case ShaderKind::Unlit:
        return "Unlit";
    case ShaderKind::Transparent:
        return "Transparent";
    case ShaderKind::Additive:
        return "Additive";
    }
    return "Lit";
}

// Lengthens the field path while the colour codec runs, so that a fault can be tied to its
// property, then restores it on success and failure alike. Inside library entry "car_red", key
// "colorDim" gives the path "car_red.colorDim".
bool load_color(const Json& j, Color& out, LoadContext& c, const char* key)
{
    std::string saved = c.field_path;
    c.field_path += std::string(".") + key;
    bool ok = FieldCodec<Color>::load(j, out, c);
    c.field_path = saved;
    return ok;
}
} // namespace

// A name that is already taken gets the new material. Holders of the old pointer keep the old one,
// because the table only drops its own reference.
void register_material(const std::string& name, MaterialPtr m)
{
    library()[name] = std::move(m);
}

MaterialPtr find_material(std::string_view name)
{
    auto it = library().find(name);
    return it == library().end() ? nullptr : it->second;
}

bool load_material_library(const std::string& path, std::vector<std::string>& errors)
{
    std::ifstream in(path);
    if (!in)
    {
        errors.push_back(path + ": cannot open the material library");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json j;
    try
    {
        // The last two arguments make the parser throw on malformed text, which the catch below
        // turns into an error entry, and make it accept comments in the file.
        j = Json::parse(text.str(), nullptr, true, true);
    }
    catch (const Json::exception& e)
    {
        errors.push_back(path + ": " + e.what());
        return false;
    }
    if (!j.is_object())
    {
        errors.push_back(path + ": a material library is an object of name -> material");
        return false;
    }
    LoadContext c;
    c.file = path;
    // Holds finished materials back from the table: if the tenth entry is faulty, the nine before
    // it are never registered.
    std::vector<std::pair<std::string, MaterialPtr>> loaded;
    for (const auto& [name, value] : j.items())
    {
        // A faulty entry does not end the loop, so one run collects the errors of all entries. The
        // object test comes first because the codec would also accept null or a reference to
        // another material.
        c.field_path = name;
        MaterialPtr m;
        if (!value.is_object())
            c.error("a library material is an object");
        else if (FieldCodec<MaterialPtr>::load(value, m, c))
        {
            // Without a "name" of its own the material would carry the codec's default,
            // "material", so it takes its library key instead. An explicit "name" changes only
            // what the material is called; it is still registered under the key.
            if (!value.contains("name"))
                m->set_name(name);
            loaded.emplace_back(name, std::move(m));
        }
    }
    if (c.failed())
    {
        errors.insert(errors.end(), c.errors().begin(), c.errors().end());
        return false;
    }
    for (auto& [name, m] : loaded)
        register_material(name, std::move(m));
    return true;
}

bool FieldCodec<MaterialPtr>::load(const Json& j, MaterialPtr& v, LoadContext& c)
{
    if (j.is_null())
    {
        v = nullptr;
        return true;
    }
    if (j.is_string())
    {
        std::string text = j.get<std::string>();
        std::string_view key = text;
        // The prefix is optional and nine characters long: "material:car_red" and "car_red" both
        // look up "car_red". The view points into text, which has to outlive it.
        if (key.starts_with("material:"))
            key.remove_prefix(9);
        v = find_material(key);
        if (!v)
            c.error("no material \"" + std::string(key) + "\"");
        return v != nullptr;
    }
    if (!j.is_object())
    {
        c.error("a material is a name or an object");
        return false;
    }
    auto m = std::make_shared<Material>(j.value("name", std::string("material")));
    // A fault clears ok but the loop goes on, so that one load reports all bad keys of the
    // material.
    bool ok = true;
    for (const auto& [key, value] : j.items())
    {
        if (key == "name")
            continue;
        if (key == "shader")
        {
            std::string s = value.is_string() ? value.get<std::string>() : "";
            if (s == "Lit")
                m->set_shader(ShaderKind::Lit);
            else if (s == "Unlit")
                m->set_shader(ShaderKind::Unlit);
            else if (s == "Transparent")
                m->set_shader(ShaderKind::Transparent);
            else if (s == "Additive")
                m->set_shader(ShaderKind::Additive);
            else
            {
                c.error("unknown shader \"" + s + "\" (Lit, Unlit, Transparent, Additive)");
                ok = false;
            }
        }
        else if (key == "color" || key == "colorDim")
        {
            Color col;
            if (load_color(value, col, c, key.c_str()))
                m->set_color(key == "color" ? Material::color_id() : Material::color_dim_id(), col);
            else
                ok = false;
        }
        else if (key == "texture")
        {
            std::string name = value.is_string() ? value.get<std::string>() : "";
            // The texture is stored first and then read back to see whether the name was known. A
            // null left here does no harm, since ok becomes false and the material is dropped at
            // the end.
            m->set_main_texture(builtin_texture(name));
            if (!m->main_texture())
            {
                c.error("unknown texture \"" + name + "\"");
                ok = false;
            }
        }
        else if (key == "textureImpact" || key == "emission" || key == "tiling")
        {
            float f = 0;
            if (!json_to_float(value, f))
            {
                c.error(key + " must be a number within the range of a 32-bit float");
                ok = false;
                continue;
            }
            // One number scales both axes: a tiling of 2 becomes {2, 2}.
            if (key == "tiling")
                m->set_texture_scale({f, f});
            else
                m->set_float(
                    key == "emission" ? Material::emission_id() : Material::texture_impact_id(), f);
        }
        else if (key == "colors" && value.is_object())
        {
            // Property names are passed on as written, without a check against a known list. A
            // "colors" value that is not an object does not get here; it falls through to the last
            // branch and fails the load.
            for (const auto& [prop, col_json] : value.items())
            {
                Color col;
                if (load_color(col_json, col, c, prop.c_str()))
                    m->set_color(prop, col);
                else
                    ok = false;
            }
        }
        else if (key == "floats" && value.is_object())
        {
            for (const auto& [prop, f] : value.items())
            {
                if (float x = 0; json_to_float(f, x))
                    m->set_float(prop, x);
                else
                {
                    c.error("float property " + prop +
                            " must be a number within the range of a 32-bit float");
                    ok = false;
                }
            }
        }
        else
        {
            c.error("unknown material key \"" + key + "\"");
            ok = false;
        }
    }
    // After any fault the caller gets null and not a half-filled material.
    v = ok ? m : nullptr;
    return ok;
}

// Writes the inline object form, even for a material that was found by its library name. Null
// becomes JSON null, which load turns back into a null pointer.
void FieldCodec<MaterialPtr>::dump(const MaterialPtr& v, Json& out)
{
    if (!v)
    {
        out = nullptr;
        return;
    }
    Color c = v->color();
    out = Json{
        {"name", v->name()}, {"shader", shader_name(v->shader())}, {"color", {c.r, c.g, c.b, c.a}}};
    if (v->main_texture())
        out["texture"] = v->main_texture()->name;
}

// Null is a valid value that clears the texture, while an unknown name also leaves v null but
// reports an error and returns false.
bool FieldCodec<TexturePtr>::load(const Json& j, TexturePtr& v, LoadContext& c)
{
    if (j.is_null())
    {
        v = nullptr;
        return true;
    }
    std::string name = j.is_string() ? j.get<std::string>() : "";
    v = builtin_texture(name);
    if (!v)
        c.error("unknown texture \"" + name + "\"");
    return v != nullptr;
}

void FieldCodec<TexturePtr>::dump(const TexturePtr& v, Json& out)
{
    if (v)
        out = v->name;
    else
        out = nullptr;
}
} // namespace platform

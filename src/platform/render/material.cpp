/*
 * Keeps a material's properties in small lists, one per value type, keyed by ids from a
 * process-wide name table. Each setter raises the generation, and state_hash works again only when
 * the generation has moved since its last run. "_MainTex" has its own member, and the texture
 * calls by id or name are routed to it.
 */
#include "platform/render/material.h"

#include "platform/core/state_hash.h"

#include <algorithm>
#include <unordered_map>

namespace platform
{
namespace
{
// The two members mirror each other: names[ids[n]] is n. Entries are added but never removed, so
// an id stays valid as long as the process runs.
struct PropertyNames
{
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

PropertyNames& property_names()
{
    static PropertyNames table;
    return table;
}

int main_tex_id()
{
    static const int id = shader_property_id("_MainTex");
    return id;
}

// A linear search that gives null when the id is absent. The pointer leads into the vector, so it
// must not be kept across a push_back.
template <class Slots> auto* find_slot(Slots& slots, int id)
{
    auto it = std::find_if(slots.begin(), slots.end(), [id](const auto& s) { return s.id == id; });
    return it == slots.end() ? nullptr : &*it;
}
} // namespace

int shader_property_id(std::string_view name)
{
    PropertyNames& t = property_names();
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end())
        return it->second;
    // The next id is the index the name is about to take, so it is read before the name is added.
    // Looking up an unknown name adds it too, even from a getter.
    int id = int(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

// An id that was never given out throws std::out_of_range. The reference holds only until another
// name is added, which may move the strings.
const std::string& shader_property_name(int id)
{
    return property_names().names.at(size_t(id));
}

int Material::color_id()
{
    static const int id = shader_property_id("_Color");
    return id;
}
int Material::color_dim_id()
{
    static const int id = shader_property_id("_ColorDim");
    return id;
}
int Material::texture_impact_id()
{
    static const int id = shader_property_id("_TextureImpact");
    return id;
}
int Material::emission_id()
{
    static const int id = shader_property_id("_Emission");
    return id;
}

bool Material::has_property(int id) const
{
    if (id == main_tex_id())
        return main_texture_ != nullptr;
    // A slot counts even when it holds a null texture, unlike "_MainTex" above, which counts only
    // when a texture is set.
    return find_slot(colors_, id) || find_slot(floats_, id) || find_slot(textures_, id);
}

Color Material::get_color(int id) const
{
    auto* s = find_slot(colors_, id);
    return s ? s->value : Color{};
}

void Material::set_name(std::string name)
{
    name_ = std::move(name);
    changed();
}

void Material::set_shader(ShaderKind s)
{
    shader_ = s;
    changed();
}

void Material::set_main_texture(TexturePtr t)
{
    main_texture_ = std::move(t);
    changed();
}

void Material::set_texture_scale(glm::vec2 s)
{
    texture_scale_ = s;
    changed();
}

void Material::set_color(int id, Color c)
{
    // Raised even when the value written equals the old one, so such a write still costs a new
    // hash.
    changed();
    if (auto* s = find_slot(colors_, id))
        s->value = c;
    else
        colors_.push_back({id, c});
}

float Material::get_float(int id) const
{
    auto* s = find_slot(floats_, id);
    return s ? s->value : 0.0f;
}

void Material::set_float(int id, float v)
{
    changed();
    if (auto* s = find_slot(floats_, id))
        s->value = v;
    else
        floats_.push_back({id, v});
}

TexturePtr Material::get_texture(int id) const
{
    if (id == main_tex_id())
        return main_texture_;
    auto* s = find_slot(textures_, id);
    return s ? s->value : nullptr;
}

TexturePtr Material::get_texture(std::string_view name) const
{
    return get_texture(shader_property_id(name));
}

void Material::set_texture(int id, TexturePtr t)
{
    // Without this branch a "_MainTex" slot could exist beside main_texture_ and the two could
    // disagree.
    if (id == main_tex_id())
    {
        set_main_texture(std::move(t));
        return;
    }
    changed();
    if (auto* s = find_slot(textures_, id))
        s->value = std::move(t);
    else
        textures_.push_back({id, std::move(t)});
}

void Material::set_texture(std::string_view name, TexturePtr t)
{
    set_texture(shader_property_id(name), std::move(t));
}

// A "_ColorDim" that was set wins. Otherwise blue is dimmed less than red and green, so shade
// turns slightly bluish: white gives 0.55, 0.55, 0.6. Alpha is kept.
Color Material::shade_color_dim() const
{
    if (auto* s = find_slot(colors_, color_dim_id()))
        return s->value;
    Color c = color();
    return {c.r * 0.55f, c.g * 0.55f, c.b * 0.6f, c.a};
}

float Material::shade_texture_impact() const
{
    auto* s = find_slot(floats_, texture_impact_id());
    return s ? s->value : 1.0f;
}

uint64_t Material::state_hash() const
{
    // hashed_generation_ starts at the largest 64-bit value, so a new material at generation 0
    // does not pass for hashed.
    if (hashed_generation_ == generation_)
        return hash_;
    // Property names rather than ids: ids are numbered in the order names are first used.
    StateHasher h;
    h.text(name_);
    h.value(shader_);
    h.text(main_texture_ ? main_texture_->name : std::string());
    h.value(texture_scale_);
    // Each list is preceded by its length, so an entry cannot be mistaken for part of the next
    // list. Slots go in by the order they were first set, so the same properties set in another
    // order feed the hash differently.
    h.value(colors_.size());
    for (const Slot<Color>& s : colors_)
    {
        h.text(shader_property_name(s.id));
        h.value(s.value);
    }
    h.value(floats_.size());
    for (const Slot<float>& s : floats_)
    {
        h.text(shader_property_name(s.id));
        h.value(s.value);
    }
    h.value(textures_.size());
    for (const Slot<TexturePtr>& s : textures_)
    {
        h.text(shader_property_name(s.id));
        h.text(s.value ? s.value->name : std::string());
    }
    hash_ = h.result();
    hashed_generation_ = generation_;
    return hash_;
}

// Only "_Color" is stored, so the shade colour follows it until "_ColorDim" is set.
MaterialPtr make_material(std::string name, Color color, ShaderKind shader)
{
    auto m = std::make_shared<Material>(std::move(name));
    m->set_shader(shader);
    m->set_color(color);
    return m;
}
} // namespace platform

// Materials: a shader and named properties (colours, floats, textures). A material is shared by
// every renderer that lists it, like an asset; a renderer's material()/materials() give that
// renderer its own copies (see MeshRenderer). Property names become ids once, at first use.
#pragma once

#include "platform/core/color.h"
#include "platform/render/texture.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
// Interned shader property name: the same text always gives the same id.
int shader_property_id(std::string_view name);
const std::string& shader_property_name(int id);

enum class ShaderKind
{
    Lit,         // the game's look: flat shading, "_Color" lit and "_ColorDim" in shade
    Unlit,       // flat colour and texture, no light, still fogged
    Transparent, // lit, blended by the colour's alpha, no depth writes
    Additive     // unlit glow added on top (beams, flashes)
};

class Material
{
public:
    Material() = default;
    explicit Material(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void set_name(std::string name);
    ShaderKind shader() const { return shader_; }
    void set_shader(ShaderKind s);
    const TexturePtr& main_texture() const { return main_texture_; } // null draws as white
    void set_main_texture(TexturePtr t);
    glm::vec2 texture_scale() const { return texture_scale_; } // tiling of the main texture
    void set_texture_scale(glm::vec2 s);

    // The usual properties by their shader names.
    static int color_id();          // "_Color"
    static int color_dim_id();      // "_ColorDim"
    static int texture_impact_id(); // "_TextureImpact"
    static int emission_id();       // "_Emission"

    Color color() const { return get_color(color_id()); }
    void set_color(Color c) { set_color(color_id(), c); }

    bool has_property(int id) const;
    bool has_property(std::string_view name) const
    {
        return has_property(shader_property_id(name));
    }

    // A missing colour reads white, a missing float 0, a missing texture null (the main texture
    // is "_MainTex").
    Color get_color(int id) const;
    Color get_color(std::string_view name) const { return get_color(shader_property_id(name)); }
    void set_color(int id, Color c);
    void set_color(std::string_view name, Color c) { set_color(shader_property_id(name), c); }
    float get_float(int id) const;
    float get_float(std::string_view name) const { return get_float(shader_property_id(name)); }
    void set_float(int id, float v);
    void set_float(std::string_view name, float v) { set_float(shader_property_id(name), v); }
    TexturePtr get_texture(int id) const;
    TexturePtr get_texture(std::string_view name) const;
    void set_texture(int id, TexturePtr t);
    void set_texture(std::string_view name, TexturePtr t);

    // What the lit shader reads, with the defaults filled in: dim colour = 55 % of the colour,
    // texture impact 1.
    Color shade_color_dim() const;
    float shade_texture_impact() const;

    // Goes up with every write, through whichever setter: what was made from one generation
    // of the material holds while the generation stands.
    uint64_t generation() const { return generation_; }
    // Everything the material holds, for the state hash. Made once per generation: a material
    // is shared by many renderers and mostly left alone, so a frame rarely hashes it again.
    uint64_t state_hash() const;

private:
    template <class T> struct Slot
    {
        int id;
        T value;
    };
    void changed() { ++generation_; }

    // Together at the front: the state hash reads these three of every material it meets.
    uint64_t generation_ = 0;
    mutable uint64_t hashed_generation_ = ~uint64_t{0};
    mutable uint64_t hash_ = 0;
    std::string name_;
    ShaderKind shader_ = ShaderKind::Lit;
    TexturePtr main_texture_;
    glm::vec2 texture_scale_{1, 1};
    std::vector<Slot<Color>> colors_;
    std::vector<Slot<float>> floats_;
    std::vector<Slot<TexturePtr>> textures_;
};
using MaterialPtr = std::shared_ptr<Material>;

// A new material with this colour (lit, no texture).
MaterialPtr make_material(std::string name, Color color, ShaderKind shader = ShaderKind::Lit);
} // namespace platform

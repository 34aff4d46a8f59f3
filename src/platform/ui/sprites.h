// Sprites: interface pictures drawn procedurally from shapes at start (icons, badges, card
// pictures, rounded panels), packed into one atlas. Nothing is loaded from files.
#pragma once

#include "platform/render/texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
struct Sprite
{
    std::string name;
    glm::vec4 uv{0};     // u0, v0, u1, v1 in the atlas (v down)
    glm::vec2 size{0};   // pixels
    glm::vec4 border{0}; // left, bottom, right, top pixels kept unscaled when sliced; 0 = simple
};

class SpriteAtlas
{
public:
    // The game's sprite set, drawn once on first use.
    static const SpriteAtlas& builtin();

    const Sprite* find(std::string_view name) const; // null for an unknown name
    const Sprite& white() const { return sprites_[0]; }
    const TexturePtr& texture() const { return texture_; }
    const std::vector<Sprite>& sprites() const { return sprites_; }

private:
    SpriteAtlas();
    std::vector<Sprite> sprites_;
    TexturePtr texture_;
};
} // namespace platform

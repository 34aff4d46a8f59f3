// The interface draw path: textured quads in screen pixels (origin bottom-left), batched by
// texture, with horizontal / vertical / radial fill and distance-field text with outlines.
#pragma once

#include "platform/core/color.h"
#include "platform/render/texture.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

namespace platform
{
class TextureCache;

enum class FillMethod
{
    Horizontal, // from the left
    Vertical,   // from the bottom
    Radial      // clockwise from the top
};

struct UiQuad
{
    glm::vec2 corners[4];     // bottom-left, bottom-right, top-right, top-left, pixels
    glm::vec4 uv{0, 0, 1, 1}; // u0, v0, u1, v1 of the texture (v down, as bitmaps are)
    Color color;
    bool filled = false;
    FillMethod fill_method = FillMethod::Horizontal;
    float fill_amount = 1; // 0..1
    // Text: the texture is a distance field; outline_width in field units (0..0.5).
    bool text = false;
    Color outline{0, 0, 0, 0};
    float outline_width = 0;
    // Where this quad sits in its image (0..1), so a sliced image fills as one piece.
    glm::vec4 local{0, 0, 1, 1};
};

class UiBatch
{
public:
    static std::unique_ptr<UiBatch> create(TextureCache& textures, std::string* error);
    ~UiBatch();

    void begin(glm::ivec2 viewport);
    void add(const UiQuad& quad, const TexturePtr& texture);
    void end(); // draws everything queued since begin()
    int draw_calls() const;

private:
    struct Impl;
    explicit UiBatch(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
} // namespace platform

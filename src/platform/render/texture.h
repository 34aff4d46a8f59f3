// Textures: a CPU bitmap shared by the materials that show it. The renderer uploads each one on
// first use and again whenever `version` changes. Built-in textures are drawn procedurally at
// start.
#pragma once

#include "platform/render/bitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform
{
struct Texture
{
    std::string name;
    Bitmap image;
    bool repeat = true; // wrap (tiling) rather than clamp
    bool smooth = true; // linear filtering with mipmaps; false keeps hard pixel edges
    // A distance field (text, icons): the texels of distance its alpha spans each way of the edge;
    // 0 for a picture. A field is sampled at full size only: averaged into smaller levels, a
    // stroke thinner than their texels would fall below the edge and drop out of small text.
    float field_spread = 0;
    uint32_t version = 1; // bump after editing `image`
};
using TexturePtr = std::shared_ptr<Texture>;

// "white", "checker", "grid", "noise", "stripes", "asphalt", "ice", "camo", "dots" (64 x 64 to
// 256 x 256, tileable), or null for another name.
TexturePtr builtin_texture(std::string_view name);
} // namespace platform

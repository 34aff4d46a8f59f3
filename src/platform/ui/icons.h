// Icons: interface pictures described as vector shapes (circles, boxes, lines, arcs, polygons) in
// the project's icon file, baked once, on first draw, into signed-distance tiles of one atlas, so
// the interface's distance-field text path draws them crisp at any size. An icon is a stack of
// layers, one colour each; an Image names an icon as it names a sprite, and its colour tints it.
#pragma once

#include "platform/core/color.h"
#include "platform/render/texture.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
// One shape of a layer, in the icon's unit square ((0, 0) bottom-left, (1, 1) top-right).
struct IconShape
{
    enum class Kind
    {
        Circle,  // centre, radius
        Box,     // centre, half size, corner radius
        Line,    // points joined, round-ended, of `width`
        Arc,     // centre, radius, from and to (radians), of `width`
        Polygon, // points
    };
    Kind kind = Kind::Circle;
    std::vector<glm::vec2> points; // circle, box and arc: the centre first
    glm::vec2 half{0};             // box
    float radius = 0;              // circle and arc radius; box corner radius
    float from = 0, to = 0;        // arc
    float width = 0;               // line and arc
    float stroke = 0;              // > 0: only an outline this wide, on the shape's edge
    bool cut = false;              // cuts itself out of the shapes before it in the layer

    float distance(glm::vec2 p) const; // signed, unit-square units, negative inside
};

struct IconLayer
{
    Color color;
    std::vector<IconShape> shapes;
    glm::vec4 uv{0}; // u0, v0, u1, v1 of the unit square in the atlas (v down), once baked
    float distance(glm::vec2 p) const;
};

struct Icon
{
    std::string name;
    std::vector<IconLayer> layers; // drawn in order, the last on top
};

class IconSet
{
public:
    // Names the icon file, read when the set is first asked for an icon (none when there is no
    // such file; a damaged one logs its fault once and leaves the set empty). A world's set
    // (Services::icons()) names "assets/icons.json".
    void set_file(std::string path);
    // Reads the set from this file now: none when there is no such file (sprites only), false
    // with the fault when it is damaged.
    bool use_file(const std::string& path, std::string& error);
    // Baked atlases are kept in this folder and read back instead of baked again. Empty, the
    // default: every bake starts afresh.
    void set_cache_folder(std::string folder) { cache_folder_ = std::move(folder); }

    // Replaces the set with the file's icons; false with a message naming the file, the icon and
    // the field when the file cannot be read or holds a bad shape (the set is then unchanged).
    bool load(const std::string& path, std::string& error);
    bool load_text(const std::string& text, const std::string& path, std::string& error);

    const Icon* find(std::string_view name); // null for an unknown name
    const std::vector<Icon>& icons();
    // The distance-field atlas every layer's uv points into, baked on first call.
    const TexturePtr& atlas();

    static constexpr int kTile = 96;    // pixels per layer tile, margin included
    static constexpr float kSpread = 8; // pixels of distance the tile holds each way
    static constexpr int kAtlasWidth = 1024;

private:
    void read_named_file();
    void bake();
    std::vector<Icon> icons_;
    TexturePtr atlas_;
    uint64_t source_key_ = 0; // the icon file's text, hashed: what a cached atlas was baked from
    std::string file_;        // named and not yet read while !file_read_
    bool file_read_ = true;
    std::string cache_folder_;
};
} // namespace platform

// Fonts: a TrueType face baked once into a signed-distance atlas (stb_truetype), so one atlas
// draws any size crisply and outlines come for free. Text layout (wrapping, alignment) is pure and
// works in pixels with the origin bottom-left, like the rest of the interface.
#pragma once

#include "platform/render/texture.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
struct Glyph
{
    glm::vec4 uv{0};   // u0, v0, u1, v1 in the atlas (v down)
    glm::vec4 box{0};  // x0, y0, x1, y1 from the pen at the baseline, base pixels, y up
    float advance = 0; // base pixels
    bool present = false;
};

class Font
{
public:
    // Bakes printable ASCII and Latin-1; null with the reason when the file cannot be read.
    static std::unique_ptr<Font> load(const std::string& ttf_path, std::string* error);
    ~Font();

    static constexpr float kBaseSize = 40; // pixel size the atlas is baked at
    static constexpr float kSdfSpread = 6; // base pixels of distance the atlas holds each way

    const Glyph& glyph(uint32_t codepoint) const; // a missing one gives '?'
    float kerning(uint32_t a, uint32_t b) const;  // base pixels
    float ascent() const { return ascent_; }      // base pixels above the baseline
    float descent() const { return descent_; }    // base pixels below (positive)
    float line_height() const { return line_height_; }
    const TexturePtr& atlas() const { return atlas_; }

private:
    Font() = default;
    void bake();
    bool read_cache(const std::string& path, uint64_t key);
    void write_cache(const std::string& path, uint64_t key) const;
    std::vector<uint8_t> ttf_;
    void* info_ = nullptr; // stbtt_fontinfo
    float scale_ = 1;
    float ascent_ = 0, descent_ = 0, line_height_ = 0;
    std::vector<Glyph> glyphs_; // by codepoint, 0..255
    TexturePtr atlas_;
};

// Baked atlases are kept in this folder (one file per font file, checked against the font's bytes)
// and read back instead of baked again. Empty, the default: every load bakes. One per process, as
// the default fonts are: the runner points it into its services' data folder.
void set_font_cache_folder(std::string folder);

// The regular and bold DejaVu faces from fonts-dejavu-core, loaded on first use. Null (and an
// error in the log, once) when the package is missing.
const Font* default_font(bool bold = false);

enum class TextAnchor
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct PlacedGlyph
{
    glm::vec4 rect; // x0, y0, x1, y1 in pixels, origin bottom-left
    glm::vec4 uv;   // as in Glyph
};

// A layout's buffers: laying text out into the same one again allocates nothing once they have
// grown to the text's size (the interface lays every label out each frame).
struct TextLayout
{
    struct Line
    {
        size_t begin, end; // into cps
        float width;       // pixels
    };
    std::vector<PlacedGlyph> glyphs; // the result
    std::vector<uint32_t> cps, word;
    std::vector<Line> lines;
};
void layout_text(const Font& font, std::string_view text, float size, glm::vec4 rect,
                 TextAnchor anchor, bool wrap, TextLayout& out);

// Lays UTF-8 text out in a rectangle (x, y = its bottom-left, pixels): words wrap at the width
// when `wrap` is set, '\n' breaks lines, and the block is placed by `anchor`.
std::vector<PlacedGlyph> layout_text(const Font& font, std::string_view text, float size,
                                     glm::vec4 rect, TextAnchor anchor, bool wrap = true);
// Width of the longest line of unwrapped text at this size, in pixels.
float measure_text(const Font& font, std::string_view text, float size);

// The size a label draws at in a box (both in the same units): its own size raised to the
// smallest readable one, then lowered towards it, never below, until the text fits the box
// (every line within the width, the lines within the height). `fits` is false when even the
// smallest readable size overflows the box.
struct TextFit
{
    float size;
    bool fits;
};
TextFit fit_text(const Font& font, std::string_view text, float size, float min_size, glm::vec2 box,
                 bool wrap, TextLayout& scratch);
} // namespace platform

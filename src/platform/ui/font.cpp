/*
 * Loads a TrueType font, turns its glyphs into a distance field atlas and lays out text with it.
 * Font::load reads the file and its metrics, then takes the atlas from a cache file or has bake
 * render it and write_cache store it. break_lines decodes text into measured lines, and
 * layout_text, fit_text and measure_text all go through it, so fitting and drawing break lines
 * alike. Glyph metrics are kept at kBaseSize and multiplied by size / kBaseSize on use.
 * set_font_cache_folder affects only fonts loaded after it.
 */
#include "platform/ui/font.h"

#include "platform/core/cache_file.h"
#include "platform/core/log.h"
#include "platform/core/parallel.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <span>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace platform
{
namespace
{
stbtt_fontinfo& info_of(void* p)
{
    return *static_cast<stbtt_fontinfo*>(p);
}

// Decodes one UTF-8 sequence at text[i], advancing i; bad bytes read as '?'.
uint32_t next_codepoint(std::string_view text, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80)
        return c;
    // The lead byte tells how many bytes follow. A byte that cannot lead gives -1, and then only
    // that byte is consumed, so decoding resumes at the next one.
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) > text.size())
        return '?';
    // The shifted mask strips the length marker, keeping 5, 4 or 3 bits for 1, 2 or 3 further
    // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k)
        cp = (cp << 6) | (byte(i++) & 0x3F);
    return cp;
}
// Where baked atlases are kept between runs; empty: nowhere.
std::string& cache_folder()
{
    static std::string folder;
    return folder;
}

// cache_key covers the font and the bake settings but not the file layout, so a layout change that
// keeps the total size needs a new value here.
constexpr char kCacheMagic[8] = {'G', 'W', 'S', 'D', 'F', '1', 0, 0};
constexpr int kAtlasSize = 512;

// The font file's bytes and everything that shapes the bake: a new font package, base size or
// spread gives a new key, and the cached atlas is baked again.
uint64_t cache_key(const std::vector<uint8_t>& ttf)
{
    const float params[] = {Font::kBaseSize, Font::kSdfSpread, float(kAtlasSize)};
    return cache_hash(params, sizeof params, cache_hash(ttf.data(), ttf.size()));
}

std::string cache_name(const std::string& ttf_path)
{
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept. Equal file names from
    // different folders share one cache name; the key keeps either from loading the other's atlas.
    std::string stem = ttf_path.substr(ttf_path.find_last_of('/') + 1);
    return stem + ".sdf";
}

// Text draws from the atlas's alpha alone (the distance); the colour is white throughout.
TexturePtr white_atlas()
{
    auto atlas = std::make_shared<Texture>();
    // Clamping keeps filtering at the atlas border from mixing in texels of the opposite side.
    atlas->repeat = false;
    atlas->field_spread = Font::kSdfSpread;
    Bitmap& b = atlas->image;
    b = Bitmap(kAtlasSize, kAtlasSize);
    for (size_t i = 0; i < b.pixels.size(); i += 4)
        b.pixels[i] = b.pixels[i + 1] = b.pixels[i + 2] = 255;
    return atlas;
}

// Copied to and from the file as raw bytes, so a cache suits only builds with the same field
// layout and byte order.
struct CacheHeader
{
    char magic[8];
    uint64_t key;
    float scale, ascent, descent, line_height;
};
// One byte per texel is enough because white_atlas restores the colour: 262144 bytes instead of
// 1048576.
constexpr size_t kCacheBytes = sizeof(CacheHeader) + 256 * sizeof(Glyph) +
                               size_t(kAtlasSize) * kAtlasSize; // the atlas's alpha only
} // namespace

void set_font_cache_folder(std::string folder)
{
    cache_folder() = std::move(folder);
}

// Every check comes before the first member is written, so after a false result load can go on to
// bake with its own metrics intact.
bool Font::read_cache(const std::string& path, uint64_t key)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The spare byte exposes a file that is too long: the read then returns kCacheBytes + 1 and
    // fails the size test.
    std::vector<char> bytes(kCacheBytes + 1);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    if (size_t(in.gcount()) != kCacheBytes) // short, or longer than a cache file
        return false;
    CacheHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    // Writing the scale test as a negated equality also rejects a NaN from the file.
    if (std::memcmp(h.magic, kCacheMagic, sizeof h.magic) != 0 || h.key != key ||
        !(h.scale == scale_))
        return false;
    ascent_ = h.ascent;
    descent_ = h.descent;
    line_height_ = h.line_height;
    glyphs_.assign(256, {});
    std::memcpy(glyphs_.data(), bytes.data() + sizeof h, 256 * sizeof(Glyph));
    TexturePtr atlas = white_atlas();
    const char* alpha = bytes.data() + sizeof h + 256 * sizeof(Glyph);
    for (size_t i = 0; i < size_t(kAtlasSize) * kAtlasSize; ++i)
        atlas->image.pixels[4 * i + 3] = static_cast<uint8_t>(alpha[i]);
    atlas_ = std::move(atlas);
    return true;
}

// Best effort: a cache that cannot be written is baked again next time.
void Font::write_cache(const std::string& path, uint64_t key) const
{
    std::string bytes(kCacheBytes, '\0');
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, sizeof h.magic);
    h.key = key;
    h.scale = scale_;
    h.ascent = ascent_;
    h.descent = descent_;
    h.line_height = line_height_;
    std::memcpy(bytes.data(), &h, sizeof h);
    std::memcpy(bytes.data() + sizeof h, glyphs_.data(), 256 * sizeof(Glyph));
    char* alpha = bytes.data() + sizeof h + 256 * sizeof(Glyph);
    for (size_t i = 0; i < size_t(kAtlasSize) * kAtlasSize; ++i)
        alpha[i] = static_cast<char>(atlas_->image.pixels[4 * i + 3]);
    write_cache_file(path, bytes);
}

Font::~Font()
{
    // The cast restores the type load allocated; deleting through an untyped pointer would be
    // undefined.
    delete static_cast<stbtt_fontinfo*>(info_);
}

std::unique_ptr<Font> Font::load(const std::string& ttf_path, std::string* error)
{
    // Read in one piece: a character at a time took milliseconds of every launch.
    std::ifstream in(ttf_path, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so its position is the file size. A failed open becomes -1
    // and shares the error path with empty and short files.
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    std::unique_ptr<Font> f(new Font());
    if (size > 0)
    {
        f->ttf_.resize(size_t(size));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(f->ttf_.data()), size);
    }
    if (size <= 0 || in.gcount() != size)
    {
        if (error)
            *error = ttf_path + ": cannot open the font file";
        return nullptr;
    }
    f->info_ = new stbtt_fontinfo();
    // stb_truetype keeps pointing into ttf_ instead of copying it, so those bytes must not move or
    // be freed while the font is in use.
    if (!stbtt_InitFont(&info_of(f->info_), f->ttf_.data(), 0))
    {
        if (error)
            *error = ttf_path + ": not a TrueType font";
        return nullptr;
    }
    stbtt_fontinfo& info = info_of(f->info_);
    // Converts font units to pixels so that ascent to descent spans kBaseSize pixels. read_cache
    // compares this value, so it has to be set before the cache is tried.
    f->scale_ = stbtt_ScaleForPixelHeight(&info, kBaseSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    f->ascent_ = float(ascent) * f->scale_;
    // The font stores descent as a negative number below the baseline; flipping the sign makes
    // descent_ a distance.
    f->descent_ = float(-descent) * f->scale_;
    f->line_height_ = float(ascent - descent + gap) * f->scale_;

    const uint64_t key = cache_key(f->ttf_);
    const std::string cache =
        cache_folder().empty() ? std::string() : cache_folder() + "/" + cache_name(ttf_path);
    if (cache.empty() || !f->read_cache(cache, key))
    {
        f->bake();
        if (!cache.empty())
            f->write_cache(cache, key);
    }
    f->atlas_->name = ttf_path;
    return f;
}

// Renders each glyph's distance field, then packs them into one atlas.
void Font::bake()
{
    Font* f = this;
    stbtt_fontinfo& info = info_of(info_);
    struct Baked
    {
        uint32_t cp;
        unsigned char* pixels;
        int w, h, xoff, yoff;
    };
    std::vector<Baked> baked;
    // The padding equals the spread, which leaves room for the whole outer ramp around each glyph.
    const int pad = int(kSdfSpread);
    // The outline sits at 128, and each pixel of distance changes the value by this much, so the
    // ramp reaches 1 at kSdfSpread pixels outside and 255 at the same distance inside.
    const float dist_scale = 127.0f / kSdfSpread;
    // Leaves out the control codes 127 to 159 and characters the font has no glyph for (index 0).
    // The range stops at 255 because glyphs_ has 256 entries.
    for (uint32_t cp = 32; cp < 256; ++cp)
        if ((cp < 127 || cp >= 160) && stbtt_FindGlyphIndex(&info, int(cp)))
            baked.push_back(Baked{cp, nullptr, 0, 0, 0, 0});
    // Distance fields are the slow part of start-up; the glyphs are independent and stb_truetype
    // only reads the font, so they are rendered on a few threads.
    run_in_parallel(baked.size(), [&](size_t i) {
        // Each task writes only its own entry, so `baked` must not grow or shrink while they run.
        Baked& b = baked[i];
        b.pixels = stbtt_GetCodepointSDF(&info, f->scale_, int(b.cp), pad, 128, dist_scale, &b.w,
                                         &b.h, &b.xoff, &b.yoff);
    });
    const int size = kAtlasSize;
    std::vector<stbrp_rect> rects(baked.size());
    // The extra texel in each direction keeps linear filtering from picking up a neighbouring
    // glyph. Packing leaves the array in input order, so rects[i] still belongs to baked[i]
    // afterwards.
    for (size_t i = 0; i < baked.size(); ++i)
        rects[i] = {int(i), baked[i].w + 1, baked[i].h + 1, 0, 0, 0};
    // A node for every column of the atlas lets the packer work with exact widths.
    std::vector<stbrp_node> nodes(size);
    stbrp_context pack;
    stbrp_init_target(&pack, size, size, nodes.data(), int(nodes.size()));
    stbrp_pack_rects(&pack, rects.data(), int(rects.size()));

    TexturePtr atlas = white_atlas();
    f->glyphs_.assign(256, {});
    for (size_t i = 0; i < baked.size(); ++i)
    {
        const Baked& b = baked[i];
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, int(b.cp), &adv, &lsb);
        Glyph& g = f->glyphs_[b.cp];
        // Set before the pixel test because a space has no pixels yet still needs its advance. A
        // glyph that found no room in the atlas likewise keeps its advance but has an empty box.
        g.present = true;
        g.advance = float(adv) * f->scale_;
        if (b.pixels && rects[i].was_packed)
        {
            for (int y = 0; y < b.h; ++y)
                for (int x = 0; x < b.w; ++x)
                    atlas->image.set(rects[i].x + x, rects[i].y + y,
                                     {255, 255, 255, b.pixels[y * b.w + x]});
            g.uv = {float(rects[i].x) / size, float(rects[i].y) / size,
                    float(rects[i].x + b.w) / size, float(rects[i].y + b.h) / size};
            // Offsets from stb count downward from the baseline, while the box counts upward: yoff
            // -30 with height 40 gives a bottom of -10 and a top of 30.
            g.box = {float(b.xoff), float(-(b.yoff + b.h)), float(b.xoff + b.w), float(-b.yoff)};
        }
        stbtt_FreeSDF(b.pixels, nullptr);
    }
    f->atlas_ = std::move(atlas);
}

// Codepoints past the table, or without a glyph, get the entry for '?'. The reference points into
// the font and lasts no longer than it does.
const Glyph& Font::glyph(uint32_t codepoint) const
{
    if (codepoint < glyphs_.size() && glyphs_[codepoint].present)
        return glyphs_[codepoint];
    return glyphs_['?'];
}

// Looks up the pair by the original codepoints, even where glyph would show '?' instead. The
// result is in base pixels and is often negative.
float Font::kerning(uint32_t a, uint32_t b) const
{
    return float(stbtt_GetCodepointKernAdvance(&info_of(info_), int(a), int(b))) * scale_;
}

const Font* default_font(bool bold)
{
    // Static ownership keeps the returned pointers valid until the program exits.
    static std::unique_ptr<Font> faces[2];
    static bool tried[2] = {false, false};
    const int k = bold ? 1 : 0;
    if (!tried[k])
    {
        // Set before loading, so a missing font is logged once and later calls return null without
        // touching the disk.
        tried[k] = true;
        std::string error;
        faces[k] = Font::load(bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                   : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              &error);
        if (!faces[k])
            log_error(error + " (install fonts-dejavu-core)");
    }
    return faces[k].get();
}

namespace
{
// Width of a then b, read as one run of text (kerned across the join), base pixels.
float advance_of(const Font& f, std::span<const uint32_t> a, std::span<const uint32_t> b = {})
{
    const size_t n = a.size() + b.size();
    auto at = [&](size_t i) { return i < a.size() ? a[i] : b[i - a.size()]; };
    float w = 0;
    for (size_t i = 0; i < n; ++i)
        w += f.glyph(at(i)).advance + (i + 1 < n ? f.kerning(at(i), at(i + 1)) : 0);
    return w;
}

// Lines go into one codepoint buffer, the line being filled always at its end.
void break_lines(const Font& font, std::string_view text, float scale, float width, bool wrap,
                 TextLayout& out)
{
    out.cps.clear();
    out.word.clear();
    // There is at least one line from the start, so empty text still takes up one line of height.
    out.lines.assign(1, {0, 0, 0});
    auto line_cps = [&] {
        return std::span<const uint32_t>(out.cps).subspan(out.lines.back().begin);
    };
    // A word is held back until a space, a newline or the end completes it, and only then measured
    // against the line. If it does not fit, the break goes before it. A word too wide for an empty
    // line stays whole and runs over.
    auto flush_word = [&] {
        if (out.word.empty())
            return;
        if (wrap && !line_cps().empty() &&
            advance_of(font, line_cps(), out.word) * scale > width + 0.5f)
        {
            // Spaces before a break are dropped so they do not shift a centred or right-aligned
            // line. The loop cannot eat into the previous line, since line_cps sees only the
            // current one.
            while (!line_cps().empty() && out.cps.back() == ' ')
                out.cps.pop_back();
            out.lines.back().end = out.cps.size();
            out.lines.push_back({out.cps.size(), 0, 0});
        }
        out.cps.insert(out.cps.end(), out.word.begin(), out.word.end());
        out.word.clear();
    };
    for (size_t i = 0; i < text.size();)
    {
        uint32_t cp = next_codepoint(text, i);
        if (cp == '\n')
        {
            flush_word();
            out.lines.back().end = out.cps.size();
            out.lines.push_back({out.cps.size(), 0, 0});
        }
        else if (cp == ' ')
        {
            flush_word();
            out.cps.push_back(' ');
        }
        else if (cp != '\r')
            out.word.push_back(cp);
    }
    flush_word();
    out.lines.back().end = out.cps.size();
    // Measured last, once trimming and breaking have settled where each line ends.
    for (TextLayout::Line& l : out.lines)
        l.width =
            advance_of(font, std::span<const uint32_t>(out.cps).subspan(l.begin, l.end - l.begin)) *
            scale;
}
} // namespace

// rect holds left, bottom, width and height with y pointing up. Text too large for it is not
// clipped.
void layout_text(const Font& font, std::string_view text, float size, glm::vec4 rect,
                 TextAnchor anchor, bool wrap, TextLayout& out)
{
    out.glyphs.clear();
    const float scale = size / Font::kBaseSize;
    break_lines(font, text, scale, rect.z, wrap, out);
    const float line_h = font.line_height() * scale;
    const float block_h = line_h * float(out.lines.size());
    const int a = int(anchor);
    // Anchors count row by row from the top left: 4 gives column 1 and row 1, the middle.
    const int column = a % 3, row = a / 3;
    // Baseline of the first line.
    float top = rect.y + rect.w;
    // For a rectangle from 0 to 100 and a block 40 high, the block's top lies at 100, 70 or 40 for
    // the top, middle and bottom rows.
    float block_top = row == 0   ? top
                      : row == 1 ? top - (rect.w - block_h) * 0.5f
                                 : rect.y + block_h;
    float baseline = block_top - font.ascent() * scale;
    for (const TextLayout::Line& line : out.lines)
    {
        float x = column == 0   ? rect.x
                  : column == 1 ? rect.x + (rect.z - line.width) * 0.5f
                                : rect.x + rect.z - line.width;
        for (size_t i = line.begin; i < line.end; ++i)
        {
            const Glyph& g = font.glyph(out.cps[i]);
            // Glyphs with an empty box, such as the space, only move the pen.
            if (g.box.z > g.box.x)
                out.glyphs.push_back({{x + g.box.x * scale, baseline + g.box.y * scale,
                                       x + g.box.z * scale, baseline + g.box.w * scale},
                                      g.uv});
            x += g.advance * scale;
            // No kerning after the last glyph, just as in advance_of, so the pen ends exactly at
            // line.width.
            if (i + 1 < line.end)
                x += font.kerning(out.cps[i], out.cps[i + 1]) * scale;
        }
        baseline -= line_h;
    }
}

std::vector<PlacedGlyph> layout_text(const Font& font, std::string_view text, float size,
                                     glm::vec4 rect, TextAnchor anchor, bool wrap)
{
    TextLayout layout;
    layout_text(font, text, size, rect, anchor, wrap, layout);
    return std::move(layout.glyphs);
}

// The flag in the result tells whether the text fits at the returned size. scratch is left with
// the lines of the last size tried, which may differ from that size, so it is not a layout to draw
// from.
TextFit fit_text(const Font& font, std::string_view text, float size, float min_size, glm::vec2 box,
                 bool wrap, TextLayout& scratch)
{
    // A line's box is taller than its letters (room for accents and descenders below the
    // baseline of the last line), so the block may reach a quarter line past the box.
    auto fits = [&](float s) {
        const float scale = s / Font::kBaseSize;
        break_lines(font, text, scale, box.x, wrap, scratch);
        for (const TextLayout::Line& l : scratch.lines)
            if (l.width > box.x + 0.5f)
                return false;
        const float line_h = font.line_height() * scale;
        // Two lines of height 20 need 35 instead of 40, with half a pixel of slack on top.
        return line_h * (float(scratch.lines.size()) - 0.25f) <= box.y + 0.5f;
    };
    const float wanted = std::max(size, min_size);
    if (fits(wanted))
        return {wanted, true};
    // When wanted is already the minimum it has just failed, so it is not tried again.
    if (!(wanted > min_size) || !fits(min_size))
        return {std::max(min_size, 0.0f), false};
    // The largest size between the two that fits, to a hundredth of the gap.
    float lo = min_size, hi = wanted;
    // lo has passed the test at every step and hi has failed it, so returning lo gives a size that
    // fits. Seven halvings leave 1/128 of the gap: from 12 to 28 that is 0.125.
    for (int i = 0; i < 7; ++i)
    {
        const float mid = (lo + hi) * 0.5f;
        (fits(mid) ? lo : hi) = mid;
    }
    return {lo, true};
}

float measure_text(const Font& font, std::string_view text, float size)
{
    TextLayout layout;
    // With wrapping off the width of 0 is ignored and only newlines start a new line.
    break_lines(font, text, size / Font::kBaseSize, 0, false, layout);
    float best = 0;
    for (const TextLayout::Line& l : layout.lines)
        best = std::max(best, l.width);
    return best;
}
} // namespace platform

#include "platform/ui/font.h"

#include "platform/core/log.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stb_rect_pack.h>
#include <stb_truetype.h>
#include <thread>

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
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) > text.size())
        return '?';
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k)
        cp = (cp << 6) | (byte(i++) & 0x3F);
    return cp;
}
} // namespace

Font::~Font()
{
    delete static_cast<stbtt_fontinfo*>(info_);
}

std::unique_ptr<Font> Font::load(const std::string& ttf_path, std::string* error)
{
    std::ifstream in(ttf_path, std::ios::binary);
    if (!in)
    {
        if (error)
            *error = ttf_path + ": cannot open the font file";
        return nullptr;
    }
    std::unique_ptr<Font> f(new Font());
    f->ttf_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f->info_ = new stbtt_fontinfo();
    if (!stbtt_InitFont(&info_of(f->info_), f->ttf_.data(), 0))
    {
        if (error)
            *error = ttf_path + ": not a TrueType font";
        return nullptr;
    }
    stbtt_fontinfo& info = info_of(f->info_);
    f->scale_ = stbtt_ScaleForPixelHeight(&info, kBaseSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    f->ascent_ = float(ascent) * f->scale_;
    f->descent_ = float(-descent) * f->scale_;
    f->line_height_ = float(ascent - descent + gap) * f->scale_;

    // Render each glyph's distance field, then pack them into one atlas.
    struct Baked
    {
        uint32_t cp;
        unsigned char* pixels;
        int w, h, xoff, yoff;
    };
    std::vector<Baked> baked;
    const int pad = int(kSdfSpread);
    const float dist_scale = 127.0f / kSdfSpread;
    for (uint32_t cp = 32; cp < 256; ++cp)
        if ((cp < 127 || cp >= 160) && stbtt_FindGlyphIndex(&info, int(cp)))
            baked.push_back(Baked{cp, nullptr, 0, 0, 0, 0});
    // Distance fields are the slow part of start-up; the glyphs are independent and stb_truetype
    // only reads the font, so they are rendered on a few threads.
    const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::atomic<size_t> next{0};
    auto render = [&] {
        for (size_t i = next++; i < baked.size(); i = next++)
        {
            Baked& b = baked[i];
            b.pixels = stbtt_GetCodepointSDF(&info, f->scale_, int(b.cp), pad, 128, dist_scale,
                                             &b.w, &b.h, &b.xoff, &b.yoff);
        }
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < workers; ++t)
        pool.emplace_back(render);
    render();
    for (std::thread& t : pool)
        t.join();
    const int size = 512;
    std::vector<stbrp_rect> rects(baked.size());
    for (size_t i = 0; i < baked.size(); ++i)
        rects[i] = {int(i), baked[i].w + 1, baked[i].h + 1, 0, 0, 0};
    std::vector<stbrp_node> nodes(size);
    stbrp_context pack;
    stbrp_init_target(&pack, size, size, nodes.data(), int(nodes.size()));
    stbrp_pack_rects(&pack, rects.data(), int(rects.size()));

    auto atlas = std::make_shared<Texture>();
    atlas->name = ttf_path;
    atlas->repeat = false;
    atlas->image = Bitmap(size, size);
    f->glyphs_.assign(256, {});
    for (size_t i = 0; i < baked.size(); ++i)
    {
        const Baked& b = baked[i];
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, int(b.cp), &adv, &lsb);
        Glyph& g = f->glyphs_[b.cp];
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
            g.box = {float(b.xoff), float(-(b.yoff + b.h)), float(b.xoff + b.w), float(-b.yoff)};
        }
        stbtt_FreeSDF(b.pixels, nullptr);
    }
    f->atlas_ = std::move(atlas);
    return f;
}

const Glyph& Font::glyph(uint32_t codepoint) const
{
    if (codepoint < glyphs_.size() && glyphs_[codepoint].present)
        return glyphs_[codepoint];
    return glyphs_['?'];
}

float Font::kerning(uint32_t a, uint32_t b) const
{
    return float(stbtt_GetCodepointKernAdvance(&info_of(info_), int(a), int(b))) * scale_;
}

const Font* default_font(bool bold)
{
    static std::unique_ptr<Font> faces[2];
    static bool tried[2] = {false, false};
    const int k = bold ? 1 : 0;
    if (!tried[k])
    {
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
struct Line
{
    std::vector<uint32_t> cps;
    float width = 0;
};

float advance_of(const Font& f, const std::vector<uint32_t>& cps)
{
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i)
        w += f.glyph(cps[i]).advance + (i + 1 < cps.size() ? f.kerning(cps[i], cps[i + 1]) : 0);
    return w;
}

std::vector<Line> break_lines(const Font& font, std::string_view text, float scale, float width,
                              bool wrap)
{
    std::vector<Line> lines(1);
    std::vector<uint32_t> word;
    auto flush_word = [&] {
        if (word.empty())
            return;
        Line& line = lines.back();
        std::vector<uint32_t> trial = line.cps;
        trial.insert(trial.end(), word.begin(), word.end());
        if (wrap && !line.cps.empty() && advance_of(font, trial) * scale > width + 0.5f)
        {
            while (!line.cps.empty() && line.cps.back() == ' ')
                line.cps.pop_back();
            lines.push_back({word, 0});
        }
        else
            line.cps = std::move(trial);
        word.clear();
    };
    for (size_t i = 0; i < text.size();)
    {
        uint32_t cp = next_codepoint(text, i);
        if (cp == '\n')
        {
            flush_word();
            lines.push_back({});
        }
        else if (cp == ' ')
        {
            flush_word();
            lines.back().cps.push_back(' ');
        }
        else if (cp != '\r')
            word.push_back(cp);
    }
    flush_word();
    for (Line& l : lines)
        l.width = advance_of(font, l.cps) * scale;
    return lines;
}
} // namespace

std::vector<PlacedGlyph> layout_text(const Font& font, std::string_view text, float size,
                                     glm::vec4 rect, TextAnchor anchor, bool wrap)
{
    std::vector<PlacedGlyph> out;
    const float scale = size / Font::kBaseSize;
    std::vector<Line> lines = break_lines(font, text, scale, rect.z, wrap);
    const float line_h = font.line_height() * scale;
    const float block_h = line_h * float(lines.size());
    const int a = int(anchor);
    const int column = a % 3, row = a / 3;
    // Baseline of the first line.
    float top = rect.y + rect.w;
    float block_top = row == 0   ? top
                      : row == 1 ? top - (rect.w - block_h) * 0.5f
                                 : rect.y + block_h;
    float baseline = block_top - font.ascent() * scale;
    for (const Line& line : lines)
    {
        float x = column == 0   ? rect.x
                  : column == 1 ? rect.x + (rect.z - line.width) * 0.5f
                                : rect.x + rect.z - line.width;
        for (size_t i = 0; i < line.cps.size(); ++i)
        {
            const Glyph& g = font.glyph(line.cps[i]);
            if (g.box.z > g.box.x)
                out.push_back({{x + g.box.x * scale, baseline + g.box.y * scale,
                                x + g.box.z * scale, baseline + g.box.w * scale},
                               g.uv});
            x += g.advance * scale;
            if (i + 1 < line.cps.size())
                x += font.kerning(line.cps[i], line.cps[i + 1]) * scale;
        }
        baseline -= line_h;
    }
    return out;
}

float measure_text(const Font& font, std::string_view text, float size)
{
    float best = 0;
    for (const auto& l : break_lines(font, text, size / Font::kBaseSize, 0, false))
        best = std::max(best, l.width);
    return best;
}
} // namespace platform

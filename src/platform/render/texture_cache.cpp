#include "platform/render/texture_cache.h"

#include "platform/core/parallel.h"

#include <algorithm>
#include <stb_image_resize.h>
#include <vector>

namespace platform
{
namespace
{
// One level from the one above, box filtered. A big level is filtered in bands of rows on a few
// threads (each band maps to its own rows above, so the result is the same as in one piece).
void halve(const uint8_t* above, int w, int h, uint8_t* out, int nw, int nh)
{
    constexpr int kBandRows = 32;
    constexpr size_t kBandedPixels = 256 * 256;
    const int bands =
        size_t(nw) * size_t(nh) < kBandedPixels ? 1 : (nh + kBandRows - 1) / kBandRows;
    const int rows = bands == 1 ? nh : kBandRows;
    run_in_parallel(size_t(bands), [&](size_t b) {
        const int r0 = int(b) * rows, r1 = std::min(nh, r0 + rows);
        stbir_resize_region(above, w, h, 0, out + size_t(r0) * size_t(nw) * 4, nw, r1 - r0, 0,
                            STBIR_TYPE_UINT8, 4, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                            STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_FILTER_BOX,
                            STBIR_COLORSPACE_LINEAR, nullptr, 0, float(r0) / float(nh), 1,
                            float(r1) / float(nh));
    });
}

// Every level below the first, each a box-filtered half of the one above. Made here rather than
// by glGenerateMipmap: on the software renderer that call first compiles a blit shader, a tenth of
// a second at launch, for the same box filter.
void upload_smaller_levels(const Bitmap& image)
{
    std::vector<uint8_t> levels[2];
    const uint8_t* above = image.pixels.data();
    int w = image.width, h = image.height;
    for (GLint n = 1; w > 1 || h > 1; ++n)
    {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        std::vector<uint8_t>& level = levels[n % 2];
        level.resize(size_t(nw) * size_t(nh) * 4);
        halve(above, w, h, level.data(), nw, nh);
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.data());
        above = level.data();
        w = nw;
        h = nh;
    }
}
} // namespace

GLuint TextureCache::upload(Entry& e, const Texture& t)
{
    if (!e.gpu)
        e.gpu = gl::make_texture();
    glBindTexture(GL_TEXTURE_2D, e.gpu.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.image.width, t.image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, t.image.pixels.data());
    GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (t.smooth && t.field_spread <= 0)
    {
        upload_smaller_levels(t.image);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    else if (t.smooth)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    else
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    e.version = t.version;
    return e.gpu.id();
}

GLuint TextureCache::get(const TexturePtr& t)
{
    if (!t)
        return get(builtin_texture("white"));
    Entry& e = entries_[t.get()];
    if (e.owner.expired() && e.gpu)
        e = Entry{}; // a new texture at a freed one's address
    e.owner = t;
    e.shared = true;
    return e.version == t->version && e.gpu ? e.gpu.id() : upload(e, *t);
}

GLuint TextureCache::get(const Texture* t)
{
    if (!t)
        return get(builtin_texture("white"));
    Entry& e = entries_[t];
    return e.version == t->version && e.gpu ? e.gpu.id() : upload(e, *t);
}

void TextureCache::collect_garbage()
{
    std::erase_if(entries_,
                  [](const auto& kv) { return kv.second.shared && kv.second.owner.expired(); });
}
} // namespace platform

#include "platform/render/texture_cache.h"

namespace platform
{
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
    if (t.smooth)
    {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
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

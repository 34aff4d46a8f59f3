// GPU copies of textures, uploaded on first use and again when a texture's version changes;
// dropped when the texture itself is gone. Internal to the render and ui rooms.
#pragma once

#include "platform/render/gl.h"
#include "platform/render/texture.h"

#include <unordered_map>

namespace platform
{
class TextureCache
{
public:
    // The GL texture name for t (uploading it if needed); a white texture for null.
    GLuint get(const TexturePtr& t);
    GLuint get(const Texture* t);
    void collect_garbage(); // frees the copies of textures nobody holds any more

private:
    struct Entry
    {
        std::weak_ptr<const Texture> owner; // empty for textures passed by raw pointer
        bool shared = false;                // held through a TexturePtr, so it can expire
        uint32_t version = 0;
        gl::Texture gpu;
    };
    GLuint upload(Entry& e, const Texture& t);
    std::unordered_map<const Texture*, Entry> entries_;
};
} // namespace platform

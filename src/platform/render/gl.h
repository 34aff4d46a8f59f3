// Small RAII owners for OpenGL objects and the shader compiler. Internal to the render and ui
// rooms: gameplay headers never see GL.
#pragma once

#include <epoxy/gl.h>
#include <string>
#include <utility>

namespace platform::gl
{
// One GL name with its deleter; move-only, deletes on destruction (a context must be current).
template <void (*Delete)(GLuint)> class Name
{
public:
    Name() = default;
    explicit Name(GLuint id) : id_(id) {}
    Name(Name&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    Name& operator=(Name&& o) noexcept
    {
        if (this != &o)
        {
            reset();
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    ~Name() { reset(); }

    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset()
    {
        if (id_)
            Delete(id_);
        id_ = 0;
    }

private:
    GLuint id_ = 0;
};

void delete_buffer(GLuint id);
void delete_vertex_array(GLuint id);
void delete_texture(GLuint id);
void delete_framebuffer(GLuint id);
void delete_program(GLuint id);

using Buffer = Name<delete_buffer>;
using VertexArray = Name<delete_vertex_array>;
using Texture = Name<delete_texture>;
using Framebuffer = Name<delete_framebuffer>;
using Program = Name<delete_program>;

Buffer make_buffer();
VertexArray make_vertex_array();
Texture make_texture();
Framebuffer make_framebuffer();

// How make_program came by its program.
enum class ProgramOrigin
{
    Compiled, // from source (no cache, nothing usable in it, or no binary support)
    Cached,   // the driver's own linked binary, read back from the program cache
};

// Compiles and links a vertex + fragment pair, or takes the linked program from the cache folder
// when one is set and holds a binary this driver made from the same sources. On failure returns
// an empty Program and puts the driver's log in `error`.
Program make_program(const char* vertex_source, const char* fragment_source, std::string* error,
                     ProgramOrigin* origin = nullptr);
// Where linked programs are kept between runs (one file per source pair); empty, the default:
// every program is compiled. One per process, as the GL context is: the runner points it into its
// services' data folder.
void set_program_cache_folder(std::string folder);
// The cache file of a source pair (whether or not it exists); empty when no folder is set.
std::string program_cache_path(const char* vertex_source, const char* fragment_source);
GLint uniform(const Program& p, const char* name);

// Pairs GL_DEBUG-less error polling with a label, for the smoke tests and the log.
std::string drain_errors();
} // namespace platform::gl

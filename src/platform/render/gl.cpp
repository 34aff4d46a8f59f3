/*
 * Creates and deletes GL objects for the owning wrappers, and turns shader source into linked
 * programs, keeping the driver's binary on disk between runs. make_program asks program_cache_path
 * for a file, tries load_cached, and otherwise runs compile_and_link and then store. A cache miss
 * or refusal ends in an ordinary compile, so the caller's error string carries compile and link
 * logs alone. The cache folder is shared by the whole process and read at each make_program call,
 * so set it before the first program that should use it.
 */
#include "platform/render/gl.h"

#include "platform/core/cache_file.h"

#include <cstdio>
#include <cstring>

namespace platform::gl
{
// Name takes its deleter as a template argument, which must be a compile-time constant. The epoxy
// entry points are function pointers filled in at run time, so each gets a plain function around
// it.
void delete_buffer(GLuint id)
{
    glDeleteBuffers(1, &id);
}
void delete_vertex_array(GLuint id)
{
    glDeleteVertexArrays(1, &id);
}
void delete_texture(GLuint id)
{
    glDeleteTextures(1, &id);
}
void delete_framebuffer(GLuint id)
{
    glDeleteFramebuffers(1, &id);
}
void delete_program(GLuint id)
{
    glDeleteProgram(id);
}

Buffer make_buffer()
{
    GLuint id = 0;
    glGenBuffers(1, &id);
    return Buffer(id);
}

VertexArray make_vertex_array()
{
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return VertexArray(id);
}

Texture make_texture()
{
    GLuint id = 0;
    glGenTextures(1, &id);
    return Texture(id);
}

Framebuffer make_framebuffer()
{
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return Framebuffer(id);
}

namespace
{
// On failure returns 0 with the shader object already deleted, so the caller has nothing to free.
// The log is cut to fit 2048 bytes, and the prefix tells which of the two stages failed.
GLuint compile(GLenum kind, const char* source, std::string* error)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (error)
            *error =
                std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
                log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The program cache. A cache file: a header, then the bytes glGetProgramBinary gave. The key holds
// the sources and the driver's name and version, so that a binary another driver made is never
// offered to this one; the checksum catches a damaged file before the driver sees it.
struct ProgramFileHeader
{
    // The header goes to and from the file as raw memory, so field order and widths are the file
    // format: 8 + 8 + 4 + 4 + 8 = 32 bytes. A new layout needs a new magic, or old files would be
    // read with the wrong meaning.
    char magic[8];
    uint64_t key;
    uint32_t format;
    uint32_t size;
    uint64_t checksum;
};
constexpr char kProgramMagic[8] = {'G', 'W', 'P', 'R', 'O', 'G', '1', 0};
// 16 MiB. store skips a larger binary, and load_cached adds the header to it for its read limit.
constexpr size_t kMaxProgramBytes = 16u << 20;

std::string& program_cache_folder()
{
    static std::string folder;
    return folder;
}

uint64_t source_hash(const char* vertex_source, const char* fragment_source)
{
    // Each source with its terminating zero, so that moving text between them changes the key.
    const uint64_t h = cache_hash(vertex_source, std::strlen(vertex_source) + 1);
    return cache_hash(fragment_source, std::strlen(fragment_source) + 1, h);
}

// Chains the driver strings onto the source hash. A string the driver does not give is hashed as
// "?", so the key is defined either way.
uint64_t driver_key(uint64_t sources)
{
    uint64_t h = sources;
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION})
    {
        const auto* text = reinterpret_cast<const char*>(glGetString(name));
        h = text ? cache_hash(text, std::strlen(text) + 1, h) : cache_hash("?", 1, h);
    }
    return h;
}

// Program binaries need GL 4.1 or the extension, and a driver that offers at least one format.
bool binaries_supported()
{
    // epoxy_gl_version gives major * 10 + minor: a 3.3 context reports 33 and must list the
    // extension.
    if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary"))
        return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

// Errors a cache attempt raised belong to it, not to whoever polls next.
void forget_errors()
{
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

bool linked(GLuint program)
{
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok != 0;
}

Program load_cached(const std::string& path, uint64_t key)
{
    std::string bytes;
    if (!read_cache_file(path, sizeof(ProgramFileHeader) + kMaxProgramBytes, bytes) ||
        bytes.size() < sizeof(ProgramFileHeader))
        return {};
    ProgramFileHeader h;
    // Copied out rather than cast, since the string's bytes need not be aligned for the 64-bit
    // fields.
    std::memcpy(&h, bytes.data(), sizeof h);
    const char* binary = bytes.data() + sizeof h;
    // The order matters: the size is matched with the bytes present before the checksum reads
    // h.size of them, so a cut-short file cannot cause a read past the end. In a 1000-byte file
    // h.size must be 968.
    if (std::memcmp(h.magic, kProgramMagic, sizeof h.magic) != 0 || h.key != key ||
        h.size != bytes.size() - sizeof h || h.checksum != cache_hash(binary, h.size))
        return {};
    Program program(glCreateProgram());
    glProgramBinary(program.id(), h.format, binary, GLsizei(h.size));
    if (!linked(program.id()))
    {
        forget_errors(); // refused: an update the driver's version string does not show, say
        return {};
    }
    return program;
}

void store(const std::string& path, uint64_t key, const Program& program)
{
    GLint size = 0;
    glGetProgramiv(program.id(), GL_PROGRAM_BINARY_LENGTH, &size);
    if (size <= 0 || size_t(size) > kMaxProgramBytes)
        return;
    // The driver writes the binary straight behind the space for the header, which is filled in
    // last because it needs the written size and the checksum.
    std::string bytes(sizeof(ProgramFileHeader) + size_t(size), '\0');
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program.id(), size, &written, &format,
                       bytes.data() + sizeof(ProgramFileHeader));
    if (written <= 0 || written > size)
    {
        forget_errors();
        return;
    }
    // The driver may write less than it announced. The rest is cut off, as load_cached wants
    // h.size to match the file length exactly.
    bytes.resize(sizeof(ProgramFileHeader) + size_t(written));
    ProgramFileHeader h{};
    std::memcpy(h.magic, kProgramMagic, sizeof h.magic);
    h.key = key;
    h.format = format;
    h.size = uint32_t(written);
    h.checksum = cache_hash(bytes.data() + sizeof h, h.size);
    std::memcpy(bytes.data(), &h, sizeof h);
    write_cache_file(path, bytes);
}

Program compile_and_link(const char* vertex_source, const char* fragment_source, std::string* error,
                         bool retrievable)
{
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, error);
    if (!vs)
        return {};
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, error);
    if (!fs)
    {
        glDeleteShader(vs);
        return {};
    }
    Program program(glCreateProgram());
    // The hint counts at the next link, so it has to come before glLinkProgram.
    if (retrievable)
        glProgramParameteri(program.id(), GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(program.id(), vs);
    glAttachShader(program.id(), fs);
    glLinkProgram(program.id());
    // Both shaders are still attached, so GL only marks them here and frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!linked(program.id()))
    {
        char log[2048] = {};
        glGetProgramInfoLog(program.id(), sizeof log, nullptr, log);
        if (error)
            *error = std::string("link: ") + log;
        return {};
    }
    return program;
}
} // namespace

void set_program_cache_folder(std::string folder)
{
    program_cache_folder() = std::move(folder);
}

// The name comes from the sources alone, while the driver is part of the key inside the file.
// After a driver change the old file is refused and the new binary goes to the same path.
std::string program_cache_path(const char* vertex_source, const char* fragment_source)
{
    if (program_cache_folder().empty())
        return {};
    char name[32];
    std::snprintf(name, sizeof name, "program-%016llx.bin",
                  static_cast<unsigned long long>(source_hash(vertex_source, fragment_source)));
    return program_cache_folder() + "/" + name;
}

Program make_program(const char* vertex_source, const char* fragment_source, std::string* error,
                     ProgramOrigin* origin)
{
    // Set before anything can fail, so it also reads Compiled after a failed build.
    if (origin)
        *origin = ProgramOrigin::Compiled;
    const std::string path = program_cache_path(vertex_source, fragment_source);
    const bool cached = !path.empty() && binaries_supported();
    const uint64_t key = cached ? driver_key(source_hash(vertex_source, fragment_source)) : 0;
    if (cached)
        if (Program program = load_cached(path, key))
        {
            if (origin)
                *origin = ProgramOrigin::Cached;
            return program;
        }
    Program program = compile_and_link(vertex_source, fragment_source, error, cached);
    if (program && cached)
        store(path, key, program);
    return program;
}

// Gives -1 for a name that is not an active uniform, including one the linker dropped as unused;
// the glUniform calls ignore that location.
GLint uniform(const Program& p, const char* name)
{
    return glGetUniformLocation(p.id(), name);
}

// Empties the error queue into decimal codes: an invalid enum followed by an invalid operation
// reads "1280, 1282".
std::string drain_errors()
{
    std::string out;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        out += (out.empty() ? "" : ", ") + std::to_string(e);
    return out;
}
} // namespace platform::gl

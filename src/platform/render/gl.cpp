#include "platform/render/gl.h"

namespace platform::gl
{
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
} // namespace

Program make_program(const char* vertex_source, const char* fragment_source, std::string* error)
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
    glAttachShader(program.id(), vs);
    glAttachShader(program.id(), fs);
    glLinkProgram(program.id());
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program.id(), GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char log[2048] = {};
        glGetProgramInfoLog(program.id(), sizeof log, nullptr, log);
        if (error)
            *error = std::string("link: ") + log;
        return {};
    }
    return program;
}

GLint uniform(const Program& p, const char* name)
{
    return glGetUniformLocation(p.id(), name);
}

std::string drain_errors()
{
    std::string out;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        out += (out.empty() ? "" : ", ") + std::to_string(e);
    return out;
}
} // namespace platform::gl

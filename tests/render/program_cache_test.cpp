// Linked programs kept in the cache folder: read back, they draw as the compiled ones do; a file
// the driver or the game cannot use is compiled again and replaced.
#include "platform/render/gl.h"
#include "platform/render/gl_surface.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace
{
using namespace platform;

// A full-screen triangle in one colour, with a uniform so the linked program's interface matters.
const char* kVertex = R"(#version 330 core
void main()
{
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";
const char* kFragment = R"(#version 330 core
uniform vec3 u_tint;
out vec4 colour;
void main()
{
    colour = vec4(u_tint * vec3(1.0, 0.5, 0.25), 1.0);
})";

struct ProgramCache : testing::Test
{
    std::unique_ptr<GlSurface> surface;
    gl::VertexArray vao;
    std::string folder;

    void SetUp() override
    {
        SurfaceOptions options;
        options.offscreen = true;
        options.width = options.height = 64;
        std::string error;
        surface = GlSurface::create(options, &error);
        ASSERT_TRUE(surface) << error;
        vao = gl::make_vertex_array();
        // Tests run side by side: each has a folder of its own.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gw-programs-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder = pattern + "/cache";
        gl::set_program_cache_folder(folder);
    }
    void TearDown() override
    {
        gl::set_program_cache_folder("");
        std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
        vao.reset();
        surface.reset();
    }

    // The centre pixel of a frame the program draws.
    std::array<uint8_t, 4> draw(const gl::Program& program)
    {
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program.id());
        glUniform3f(gl::uniform(program, "u_tint"), 0.8f, 0.8f, 0.8f);
        glBindVertexArray(vao.id());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        std::array<uint8_t, 4> px{};
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    gl::Program make(gl::ProgramOrigin& origin)
    {
        std::string error;
        gl::Program p = gl::make_program(kVertex, kFragment, &error, &origin);
        EXPECT_TRUE(p) << error;
        return p;
    }
};

TEST_F(ProgramCache, ASecondProgramComesFromTheCacheAndDrawsTheSame)
{
    gl::ProgramOrigin origin{};
    gl::Program compiled = make(origin);
    ASSERT_TRUE(compiled);
    EXPECT_EQ(origin, gl::ProgramOrigin::Compiled);
    const std::string file = gl::program_cache_path(kVertex, kFragment);
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "this driver offers no program binaries";
    const auto expected = draw(compiled);
    EXPECT_GT(expected[0], 150); // the tint reached the shader
    EXPECT_LT(expected[2], 100);

    gl::Program cached = make(origin);
    ASSERT_TRUE(cached);
    EXPECT_EQ(origin, gl::ProgramOrigin::Cached);
    EXPECT_EQ(draw(cached), expected);
    EXPECT_EQ(gl::drain_errors(), "");
}

// Offsets in the file: 8 the driver key, 16 the binary format, 32 the driver's bytes.
TEST_F(ProgramCache, AFileItCannotUseIsCompiledAgainAndReplaced)
{
    gl::ProgramOrigin origin{};
    gl::Program compiled = make(origin);
    const std::string file = gl::program_cache_path(kVertex, kFragment);
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "this driver offers no program binaries";
    const auto expected = draw(compiled);
    const auto whole = std::filesystem::file_size(file);

    auto poke = [](const std::string& f, std::streamoff at, char byte) {
        std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
        io.seekp(at);
        io.put(byte);
    };
    struct Damage
    {
        const char* name;
        std::function<void(const std::string&)> apply;
    };
    const Damage damages[] = {
        {"truncated", [](const std::string& f) { std::filesystem::resize_file(f, 40); }},
        {"empty", [](const std::string& f) { std::ofstream(f, std::ios::trunc); }},
        {"a byte of the binary changed",
         [&](const std::string& f) { poke(f, std::streamoff(whole) - 3, '\x5a'); }},
        {"another driver's key", [&](const std::string& f) { poke(f, 8, '\x5a'); }},
        // The file's own checks pass; the driver itself refuses the binary.
        {"a format the driver does not know", [&](const std::string& f) { poke(f, 17, '\x7f'); }},
    };
    for (const Damage& d : damages)
    {
        SCOPED_TRACE(d.name);
        d.apply(file);
        gl::Program again = make(origin);
        ASSERT_TRUE(again);
        EXPECT_EQ(origin, gl::ProgramOrigin::Compiled);
        EXPECT_EQ(draw(again), expected);
        EXPECT_EQ(gl::drain_errors(), "");
        EXPECT_EQ(std::filesystem::file_size(file), whole); // written again, whole
        make(origin);
        EXPECT_EQ(origin, gl::ProgramOrigin::Cached);
    }
}

TEST_F(ProgramCache, NoFolderNoFile)
{
    gl::set_program_cache_folder("");
    gl::ProgramOrigin origin{};
    gl::Program p = make(origin);
    EXPECT_EQ(origin, gl::ProgramOrigin::Compiled);
    EXPECT_EQ(gl::program_cache_path(kVertex, kFragment), "");
    EXPECT_FALSE(std::filesystem::exists(folder));
}
} // namespace

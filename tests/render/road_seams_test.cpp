// The run's road from both camera views at a frame length that does not divide the road's loop:
// no sky may show through between road pieces.
#include "scenario/game_run.h"

#include <gtest/gtest.h>
#include <stb_image.h>

namespace
{
struct Shot
{
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};

Shot take(const std::string& name, const std::string& args, const std::string& script)
{
    const std::string png = std::string(GW_BINARY_DIR) + "/" + name + ".png";
    scenario::GameRun r = scenario::run_game(name, args + " --screenshot " + png, script);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    Shot s;
    int n = 0;
    unsigned char* p = stbi_load(png.c_str(), &s.w, &s.h, &n, 4);
    if (p)
        s.rgba.assign(p, p + size_t(s.w) * size_t(s.h) * 4);
    stbi_image_free(p);
    return s;
}

// Pixels within a small distance of the sky as the frame shows it (the run scene's background
// through its fog) in rows y0..y1 (top-down).
int sky_pixels(const Shot& s, int x0, int x1, int y0, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const unsigned char* p = &s.rgba[(size_t(y) * size_t(s.w) + size_t(x)) * 4];
            if (std::abs(p[0] - 215) + std::abs(p[1] - 232) + std::abs(p[2] - 248) < 24)
                ++count;
        }
    return count;
}
} // namespace

TEST(RoadSeams, NoSkyInTheRoadBandInEitherView)
{
    struct View
    {
        const char* name;
        const char* script;
        int x0, x1, y0, y1; // the band where only road, kerb and grass lie
    };
    const View views[] = {
        {"side", "", 0, 1280, 380, 720},
        {"behind", R"({"steps": [{"frame": 2, "call": "CameraMovement.ChangeCameraAngle",
                       "arg": [1, 0.0]}]})",
         380, 900, 260, 720},
    };
    // 0.07 s frames move the road 1.68 units a frame, which 180 units of loop do not divide: a
    // piece that stops at the end of its lap lags the others. Frame 50 puts that seam in view.
    const int frame = 50;
    for (const View& v : views)
    {
        SCOPED_TRACE(testing::Message() << v.name << " view, frame " << frame);
        const std::string name = std::string("road_") + v.name + std::to_string(frame);
        Shot s = take(name,
                      "--scene 2 --seed 3 --dt 0.07 --frames " + std::to_string(frame + 2) +
                          " --at-frame " + std::to_string(frame),
                      v.script);
        ASSERT_EQ(s.w, 1280);
        ASSERT_EQ(s.h, 720);
        EXPECT_LT(sky_pixels(s, v.x0, v.x1, v.y0, v.y1), 20);
    }
}

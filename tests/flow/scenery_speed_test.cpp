/*
 * Builds small worlds from JSON text and checks how the scenery moves in them: the fading of the
 * shared speed, the wrap of looping pieces and a follower that copies its target's position. Each
 * test loads its objects, sets a frame length, steps the world and reads transforms back by object
 * name. The shared speed multiplier sits on the one ParallaxHandler, which tests reach through its
 * static instance once the scene that holds it has loaded.
 */
#include "enemies/parallax_handler.h"
#include "enemies/parallax_movement.h"
#include "enemies/position_follower.h"
#include "headless_world.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
struct Scenery : HeadlessWorld
{
    Scenery()
    {
        // ASSERT_TRUE cannot be used in a constructor because it returns from the function, so a
        // failed load is recorded here and the test body still runs.
        EXPECT_TRUE(load_text(R"({"objects": [
            {"name": "Parallax", "components": [{"type": "ParallaxHandler"}]},
            {"name": "Road", "children": [
              {"name": "Piece", "transform": {"position": [0, 0, 9.95]}, "components": [
                {"type": "ParallaxMovement", "speed": 10, "ResetStartPos": [0, 0, -30], "target": [0, 0, 10]}]},
              {"name": "Drifter", "components": [{"type": "ParallaxToObject"}]}]},
            {"name": "Anchor", "id": "anchor", "transform": {"position": [3, 1, 2]}},
            {"name": "Marker", "id": "marker"},
            {"name": "Pin", "components": [{"type": "PositionFollower", "follower": "#marker", "target": "#anchor"}]}
            ]})"))
            << all_errors();
    }
    game::ParallaxHandler& handler() { return *game::ParallaxHandler::instance; }
};
} // namespace

TEST(Scenery, TheSpeedFadesAFortiethOfTheWayPerFrameAfterGameOver)
{
    Scenery w;
    w.dt = 0.016;
    w.step();
    EXPECT_EQ(w.handler().speedMultiplier, 1.0f);
    w.handler().decreaseSpeed = true;
    // Each frame keeps 39/40 of the multiplier: 1 * 0.975 = 0.975, then 0.975 * 0.975 = 0.950625.
    const float expected[] = {0.975f, 0.950625f};
    for (float e : expected)
    {
        w.step();
        EXPECT_NEAR(w.handler().speedMultiplier, e, 1e-6f);
    }
    // With the two frames above this makes 182, and 0.975^182 is about 0.00997, just under the
    // limit; 181 frames would give about 0.0102 and fail.
    w.step(180);
    EXPECT_LT(w.handler().speedMultiplier, 0.01f);
}

TEST(Scenery, APieceReachingItsTargetJumpsBackWithWhatItOvershot)
{
    Scenery w;
    w.dt = 0.016;
    w.step(); // 10 * 0.016 = 0.16 > the 0.05 left: 0.11 into the next lap
    EXPECT_NEAR(w.world.find("Piece")->transform().local_position().z, -29.89f, 1e-4f);
    w.step();
    EXPECT_NEAR(w.world.find("Piece")->transform().local_position().z, -29.73f, 1e-4f);
    // The scene gives the Drifter no speed, so this pins the default: 0.032 per frame of 0.016 s
    // is 2 units a second.
    EXPECT_NEAR(w.world.find("Drifter")->transform().local_position().z, 2 * 0.032f, 1e-5f);
}

// Three road pieces laid end to end, as the run scene lays them: at any frame length and speed the
// gaps between them stay the piece length, so no sky shows through at a seam.
TEST(Scenery, LoopingPiecesStayEndToEndAtAnyStep)
{
    // Frame length in seconds, then speed multiplier. The longest step is 24 * 0.033 * 4 = 3.168
    // units, so wraps overshoot by very different amounts from case to case.
    constexpr std::pair<double, float> cases[] = {
        {1.0 / 60, 1}, {0.07, 1}, {1.0 / 45, 2.5f}, {0.1, 0.3f}, {0.033, 4}};
    for (auto [dt, factor] : cases)
    {
        SCOPED_TRACE(testing::Message() << dt << " s, speed x" << factor);
        HeadlessWorld w;
        // A lap runs from 120 to -60, which is 180 units or exactly three pieces of 60, so a
        // wrapped piece lands right behind the last one. P1 has no transform and starts at the
        // origin, midway between the others.
        ASSERT_TRUE(w.load_text(R"({"objects": [
            {"name": "Parallax", "components": [{"type": "ParallaxHandler"}]},
            {"name": "Road", "children": [
              {"name": "P0", "transform": {"position": [0, 0, -60]}, "components": [{"type": "ParallaxMovement",
               "speed": 24, "ResetStartPos": [0, 0, 120], "target": [0, 0, -60]}]},
              {"name": "P1", "components": [{"type": "ParallaxMovement",
               "speed": 24, "ResetStartPos": [0, 0, 120], "target": [0, 0, -60]}]},
              {"name": "P2", "transform": {"position": [0, 0, 60]}, "components": [{"type": "ParallaxMovement",
               "speed": 24, "ResetStartPos": [0, 0, 120], "target": [0, 0, -60]}]}]}]})"))
            << w.all_errors();
        w.dt = dt;
        w.step();
        game::ParallaxHandler::instance->speedMultiplier = factor;
        float worst = 0;
        // About 60 seconds of scene time: at factor 1 that is 1440 units, or eight laps, so errors
        // that build up at each wrap would show.
        for (int i = 0; i < int(60 / dt); ++i)
        {
            w.step();
            std::vector<float> z;
            for (const char* name : {"P0", "P1", "P2"})
                z.push_back(w.world.find(name)->transform().local_position().z);
            // Each wrap changes which piece is in front, so the gaps are measured between
            // neighbours by position and not by name.
            std::sort(z.begin(), z.end());
            worst = std::max({worst, std::abs(z[1] - z[0] - 60), std::abs(z[2] - z[1] - 60)});
        }
        EXPECT_LT(worst, 0.01f);
    }
}

TEST(Scenery, AFollowerWithoutItsTargetRemovesItselfAndStays)
{
    Scenery w;
    w.step();
    EXPECT_EQ(w.world.find("Marker")->transform().position(), platform::vec3(3, 1, 2));
    w.world.destroy(*w.world.find("Anchor"));
    w.step(2);
    // Only the component goes: Pin itself is looked up and dereferenced here, so it has to outlive
    // its follower.
    EXPECT_EQ(w.world.find("Pin")->get_component<game::PositionFollower>(), nullptr);
    EXPECT_EQ(w.world.find("Marker")->transform().position(), platform::vec3(3, 1, 2));
}

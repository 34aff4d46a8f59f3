#include "enemies/parallax_handler.h"
#include "enemies/parallax_movement.h"
#include "enemies/position_follower.h"
#include "headless_world.h"

#include <gtest/gtest.h>

namespace
{
struct Scenery : HeadlessWorld
{
    Scenery()
    {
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
    const float expected[] = {0.975f, 0.950625f};
    for (float e : expected)
    {
        w.step();
        EXPECT_NEAR(w.handler().speedMultiplier, e, 1e-6f);
    }
    w.step(180);
    EXPECT_LT(w.handler().speedMultiplier, 0.01f);
}

TEST(Scenery, APieceReachingItsTargetJumpsBackInTheSameFrame)
{
    Scenery w;
    w.dt = 0.016;
    w.step(); // 10 * 0.016 = 0.16 > the 0.05 left
    EXPECT_EQ(w.world.find("Piece")->transform().local_position(), platform::vec3(0, 0, -30));
    w.step();
    EXPECT_NEAR(w.world.find("Piece")->transform().local_position().z, -29.84f, 1e-4f);
    EXPECT_NEAR(w.world.find("Drifter")->transform().local_position().z, 2 * 0.032f, 1e-5f);
}

TEST(Scenery, AFollowerWithoutItsTargetRemovesItselfAndStays)
{
    Scenery w;
    w.step();
    EXPECT_EQ(w.world.find("Marker")->transform().position(), platform::vec3(3, 1, 2));
    w.world.destroy(*w.world.find("Anchor"));
    w.step(2);
    EXPECT_EQ(w.world.find("Pin")->get_component<game::PositionFollower>(), nullptr);
    EXPECT_EQ(w.world.find("Marker")->transform().position(), platform::vec3(3, 1, 2));
}

// The breakable wall: its animation event hides the intact pieces and blows apart what has a body
// within the blast's reach, and nothing beyond it.
#include "headless_world.h"
#include "platform/physics/rigidbody.h"
#include "player/destroy_wall.h"

#include <gtest/gtest.h>

using platform::vec3;

TEST(DestroyWall, TheAnimationEventBreaksTheWallAndSparesWhatLiesBeyond)
{
    HeadlessWorld w;
    ASSERT_TRUE(w.load_text(R"({"objects": [
      {"name": "Wall", "id": "wall", "components": [
        {"type": "DestroyWall", "explosionObjects": ["#a", "#b"], "explosion": "#wall/Explosion"},
        {"type": "Explosion", "explosionRadius": 5, "explosionForce": 500},
        {"type": "AnimationCalls"},
        {"type": "Animation", "clips": [{"name": "Crack", "wrapMode": "Once", "length": 1,
          "events": [{"time": 0.2, "function": "DestroyBrickWall"}]}]}],
       "children": [{"name": "A", "id": "a"}, {"name": "B", "id": "b"},
         {"name": "Brick", "transform": {"position": [1, 1, 0]}, "components": [
           {"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}]}]},
      {"name": "Far", "transform": {"position": [8, 1, 0]}, "components": [
        {"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}]}]})"))
        << w.all_errors();
    auto* brick = w.world.find("Brick")->get_component<platform::Rigidbody>();
    auto* far = w.world.find("Far")->get_component<platform::Rigidbody>();
    w.step(6);
    EXPECT_TRUE(w.world.find("A")) << "intact before the event";
    w.step(10);
    EXPECT_FALSE(w.world.find("A"));
    EXPECT_FALSE(w.world.find("B"));
    EXPECT_TRUE(brick->useGravity);
    EXPECT_GT(brick->velocity().x, 0) << "pushed away from the blast";
    EXPECT_FALSE(far->useGravity);
    EXPECT_EQ(far->velocity(), vec3(0));
    EXPECT_TRUE(w.world.faults().empty());
}

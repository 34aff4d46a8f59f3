// The breakable wall: its animation event hides the intact pieces and blows apart what has a body
// within the blast's reach, and nothing beyond it.
#include "headless_world.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player/destroy_wall.h"
#include "player/player_drone_handler.h"
#include "player/player_weapon_controller.h"
#include "progression/weapon_upgrades_data.h"
#include "run_scene_world.h"

#include <gtest/gtest.h>

using platform::vec3;

TEST(DestroyWall, TheAnimationEventBreaksTheWallAndSparesWhatLiesBeyond)
{
    // The blast sits at the wall's origin with a radius of 5. Brick at (1, 1, 0) is about 1.4 away
    // and inside it, while Far at (8, 1, 0) is about 8.1 away and outside. Both bodies start
    // without gravity, so they hang still until something acts on them, and a gravity flag that
    // turns on shows that the blast reached the body.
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
    // Six steps are 0.1 s, before the event at 0.2 s. The ten after them bring the clip to about
    // 0.27 s, past the event but well short of the clip's end at 1 s.
    w.step(6);
    EXPECT_TRUE(w.world.find("A")) << "intact before the event";
    w.step(10);
    EXPECT_FALSE(w.world.find("A"));
    EXPECT_FALSE(w.world.find("B"));
    EXPECT_TRUE(brick->useGravity);
    EXPECT_GT(brick->velocity().x, 0) << "pushed away from the blast";
    EXPECT_FALSE(far->useGravity);
    // Exact zero is a fair demand here: with gravity off, nothing but the blast could have set
    // this body moving.
    EXPECT_EQ(far->velocity(), vec3(0));
    EXPECT_TRUE(w.world.faults().empty());
}

// The wall of the run's scenery breaks once as it passes the car; its blast reaches its own bricks
// and nothing of the player's car, its drones and shield included.
TEST(DestroyWall, TheRunsWallSparesThePlayersCar)
{
    RunSceneWorld run("destroy_wall_run");
    ASSERT_EQ(run.error, "");
    platform::World& world = run.world;
    {
        for (int i = 0; i < 4; ++i)
            game::WeaponUpgradesData::instance->UpgradePower(7); // four drones
        game::WeaponUpgradesData::instance->UpgradePower(6);     // the shield
        platform::Object* wall = world.find("BrickWall");
        ASSERT_TRUE(wall);
        platform::Object* intact = wall->find_child("Intact0");
        auto* blast = wall->find_child("Blast")->get_component<game::Explosion>();
        auto* brick = wall->find_child("Bricks/Brick7")->get_component<platform::Rigidbody>();
        const platform::Object* car = world.find("PlayerCar");
        int breaks = 0;
        for (int frame = 0; frame < 60 * 12; ++frame)
        {
            // The flag is sampled before the frame and compared after it, so the code below runs
            // just in the frame where the intact piece goes from shown to hidden. A wall that was
            // restored and broken again would be counted twice.
            const bool was_intact = intact->active_self();
            world.frame(1.0 / 60);
            if (!was_intact || intact->active_self())
                continue;
            ++breaks;
            std::vector<platform::Collider*> near;
            // Repeats the blast's reach with its own centre and radius over all layers, in the
            // same frame as the break, before the car and the wall have moved apart. No collider
            // found there may belong to the car or to anything parented under it.
            world.subsystem<platform::Physics>().overlap_sphere(blast->transform().position(),
                                                                blast->explosionRadius, ~0u, near);
            for (const platform::Collider* c : near)
                EXPECT_FALSE(c->object().is_descendant_of(*car)) << c->object().path();
            for (int i = 0; i < 3; ++i) // the push acts in the next physics step
                world.frame(1.0 / 60);
            EXPECT_TRUE(brick->useGravity);
            EXPECT_GT(glm::length(brick->velocity()), 1.0f);
        }
        EXPECT_EQ(breaks, 1);
        EXPECT_EQ(game::PlayerWeaponController::instance->playerDroneHandler->droneCount, 4);
    }
}

// The player car's manoeuvres and its frame's rams, on the game's own player and enemy car
// templates with the real upgrade levels and game controller.
#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "damage/health_handler.h"
#include "enemies/car_animation_movement.h"
#include "enemies/car_module_handler.h"
#include "flow/game_manager.h"
#include "game_world.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player/camera_movement.h"
#include "player/player_car_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace game;
using platform::vec3;
using Attack = PlayerCarController::CarAttackType;

namespace
{
const char* kScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 2, -10]},
   "components": [{"type": "Camera"}, {"type": "CameraMovement", "cameraRefs": ["#view0", "#view1"]}]},
  {"name": "View0", "id": "view0", "transform": {"position": [0, 2, -10]}},
  {"name": "View1", "id": "view1", "transform": {"position": [0, 2, -10]}},
  {"prefab": "weapon_upgrades"},
  {"prefab": "game_manager"},
  {"prefab": "player_car"},
  {"prefab": "enemy_car", "transform": {"position": [6, 0, 0]}}
]})";

struct Road : GameWorld
{
    PlayerCarController* car = nullptr;
    PlayerCarFrameCollision* frame_contacts = nullptr;
    platform::Transform* frame = nullptr;
    CarModuleHandler* enemy = nullptr;
    std::vector<std::string> log;

    // The recorder is installed before the scene is built, so messages logged while loading are
    // kept in the log too.
    Road() : GameWorld("pcc")
    {
        platform::set_log_recorder(
            [this](platform::LogLevel, std::string_view text) { log.emplace_back(text); });
        std::vector<std::string> errors;
        EXPECT_TRUE(assets.build_scene_text(world, kScene, "road.json", errors))
            << (errors.empty() ? "" : errors[0]);
        platform::Object* player = world.find("PlayerCar");
        car = player->get_component<PlayerCarController>();
        frame = &world.find("Frame")->transform();
        frame_contacts = world.find("Frame")->get_component<PlayerCarFrameCollision>();
        // The enemy pointer stays null if the scene holds no EnemyCar, so a test that uses it
        // relies on the prefab having loaded.
        if (platform::Object* o = world.find("EnemyCar"))
            enemy = o->get_component<CarModuleHandler>();
        step();
    }
    // The recorder's lambda holds this object's address. It has to be removed before the log
    // vector is destroyed, or a later message would be written into dead memory.
    ~Road() { platform::set_log_recorder(nullptr); }
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            world.frame(1.0 / 60);
    }
    // Steps until the manoeuvre is over (or a limit), calling `each` after every frame.
    template <class F> int run_out(F each, int limit = 600)
    {
        // The state is tested before each step, so the callback also sees the frame in which the
        // manoeuvre ended. The default limit of 600 frames is ten seconds and keeps a manoeuvre
        // that never ends from hanging the test.
        int frames = 0;
        while (car->carAttackType != Attack::None && frames < limit)
        {
            step();
            ++frames;
            each();
        }
        return frames;
    }
    // Hands the frame a made-up contact with the enemy's chassis instead of driving the cars
    // together, so each call is exactly one ram whatever the distance between them. The contact is
    // a local that the collision merely points to, which is enough because the handler is called
    // before this function returns.
    void touch_enemy_frame()
    {
        platform::Object* chassis = enemy->object().find_child("AnimParent/Model/Chassis");
        platform::CollisionContact contact;
        contact.point = {1, 1, 0};
        platform::Collision c;
        c.object = chassis;
        c.contacts = std::span<const platform::CollisionContact>(&contact, 1);
        platform::ComponentAccess::collision_enter(*frame_contacts, c);
    }
    float enemy_health() const { return enemy->healthHandler->healthHandler->currentHealth; }
    float own_health() const
    {
        return car->get_component<CarModuleHandler>()->healthHandler->healthHandler->currentHealth;
    }
    // Counts whole messages that equal the text, not messages that contain it.
    int log_count(const std::string& text) const
    {
        return static_cast<int>(std::count(log.begin(), log.end(), text));
    }
};

} // namespace

TEST(PlayerCarController, GetAngleWrapsOnlyAbove300)
{
    // No world is needed, because the method is tested purely on its argument. 350 becomes 350 -
    // 360 = -10, while 300 itself is left as it is, so the limit is exclusive.
    PlayerCarController c;
    EXPECT_FLOAT_EQ(c.GetAngle(350), -10);
    EXPECT_FLOAT_EQ(c.GetAngle(300), 300);
    EXPECT_FLOAT_EQ(c.GetAngle(10), 10);
}

TEST(PlayerCarController, SideBashStraightensSwervesPastTheReachAndComesHome)
{
    Road r;
    ASSERT_TRUE(r.car && r.frame && r.frame_contacts && r.enemy);
    r.car->BashAttack();
    EXPECT_EQ(r.car->carAttackType, Attack::Bash);
    EXPECT_TRUE(r.car->isSCAttacking);
    EXPECT_FALSE(r.car->cancelSCAAttack);
    r.car->DodgeAttack(); // dropped: one manoeuvre at a time
    EXPECT_EQ(r.car->carAttackType, Attack::Bash);

    // The peak has to be gathered during the run, since the frame is back near its start by the
    // time the manoeuvre is over. first_move keeps the number of the first frame with a visible
    // sideways shift; 18 frames are 0.3 s.
    float max_x = 0;
    int first_move = -1, frames = 0;
    r.run_out([&] {
        ++frames;
        const float x = r.frame->local_position().x;
        if (x > 0.01f && first_move < 0)
            first_move = frames;
        max_x = std::max(max_x, x);
    });
    EXPECT_EQ(r.car->carAttackType, Attack::None);
    EXPECT_FALSE(r.car->isSCAttacking);
    EXPECT_GE(first_move, 18) << "about 0.3 s of straightening first";
    EXPECT_GT(max_x, 2.1f);
    EXPECT_LT(max_x, 3.0f);
    EXPECT_LE(r.frame->local_position().x, 0.1f);
    // Far below run_out's limit of 600, so passing means that the manoeuvre ended by itself within
    // four seconds.
    EXPECT_LT(frames, 240);
}

TEST(PlayerCarController, BackViewBrakePushesPast3Point5AndBackBelowZero)
{
    Road r;
    // The view index is set directly, without a camera change and its delay. With view 1 the same
    // BashAttack call gives a brake along z instead of a swerve along x.
    CameraMovement::instance->cameraViewIndex = 1;
    r.car->BashAttack();
    EXPECT_EQ(r.car->carAttackType, Attack::Brake);
    EXPECT_TRUE(r.car->isSCAttacking);
    CameraMovement::instance->cameraViewIndex = 0; // read only when a manoeuvre starts
    float max_z = 0;
    r.run_out([&] { max_z = std::max(max_z, r.frame->local_position().z); });
    EXPECT_GT(max_z, 3.5f);
    EXPECT_LT(r.frame->local_position().z, 0.0f);
    EXPECT_FALSE(r.car->isSCAttacking);
    EXPECT_NEAR(r.frame->local_position().x, 0, 1e-4f) << "a brake does not swerve";
}

TEST(PlayerCarController, SideDodgeSwervesAwayAndLogsItsEnd)
{
    Road r;
    r.car->DodgeAttack();
    EXPECT_EQ(r.car->carAttackType, Attack::Dodge);
    EXPECT_FALSE(r.car->isSCAttacking) << "a dodge does not ram";
    float min_x = 0;
    r.run_out([&] {
        min_x = std::min(min_x, r.frame->local_position().x);
        // Compares a count with a bool: it must be 0 in every frame of the dodge and 1 in the very
        // frame that sets the type back to None, so the message may come neither early nor late.
        EXPECT_EQ(r.log_count("Player Dodge Over......"), r.car->carAttackType == Attack::None);
    });
    EXPECT_LT(min_x, -2.0f);
    EXPECT_GT(r.frame->local_position().x, -0.3f);
    EXPECT_EQ(r.log_count("Player Dodge Over......"), 1);
}

TEST(PlayerCarController, BackViewDodgeHopsTwiceAndKeepsTheFrameConstraints)
{
    Road r;
    CameraMovement::instance->cameraViewIndex = 1;
    auto* body = r.frame->object().get_component<platform::Rigidbody>();
    // A setting that differs from the full freeze used during the hops, so the last check can tell
    // a restored value from one that was left behind.
    body->set_constraints(platform::kFreezeRotationY);
    r.car->DodgeAttack();
    EXPECT_EQ(r.car->carAttackType, Attack::DodgeJump);
    EXPECT_EQ(body->get_constraints(), static_cast<uint32_t>(platform::kFreezeAll));
    std::vector<float> heights;
    r.run_out([&] { heights.push_back(r.frame->local_position().y); });
    // The two hops: split at the landing between them.
    size_t landing = 1;
    // Looks for a height below 0.05 that is followed by a greater one, which is where the second
    // hop takes off. Starting at index 1 keeps the rise at the very beginning from being taken for
    // that point.
    while (landing + 1 < heights.size() &&
           !(heights[landing] < 0.05f && heights[landing + 1] > heights[landing]))
        ++landing;
    // Without a landing the second range would hold a single height at most, and the ratios below
    // would mean nothing.
    ASSERT_LT(landing + 1, heights.size());
    const float first = *std::max_element(heights.begin(), heights.begin() + landing);
    const float second = *std::max_element(heights.begin() + landing, heights.end());
    EXPECT_NEAR(second / first, 0.2f, 0.03f);
    EXPECT_NEAR(static_cast<float>(heights.size() - landing) / landing, 0.5f, 0.1f)
        << "the second hop at double speed";
    EXPECT_EQ(body->get_constraints(), static_cast<uint32_t>(platform::kFreezeRotationY));
}

TEST(PlayerCarController, HealthBarOfTheViewOnly)
{
    Road r;
    // View 1 comes twice so that a bar which was switched off by view 0 is also seen to come back
    // on.
    for (int view : {1, 0, 1})
    {
        r.car->ActiveViewHealthBar(view);
        for (size_t i = 0; i < r.car->allViewHealthBars.size(); ++i)
            EXPECT_EQ(r.car->allViewHealthBars[i]->active_self(), static_cast<int>(i) == view)
                << "view " << view << " bar " << i;
    }
}

TEST(PlayerCarFrameCollision, RamDamageBothWays)
{
    struct Case
    {
        const char* what;
        bool bashing;
        bool enemy_side_attack;
        bool enemy_destroyed;
        bool own_destroyed;
        float enemy_loss;
        float own_loss;
        bool cancels;
    };
    // The bash ram is the level-0 bash damage (30); a side attack costs the player 15.
    const Case cases[] = {
        {"neither attacking", false, false, false, false, 0, 0, false},
        {"player rams", true, false, false, false, 30, 0, false},
        {"player rams a destroyed car", true, false, true, false, 0, 0, false},
        {"destroyed player rams", true, false, false, true, 0, 0, false},
        {"enemy side attack", false, true, false, false, 0, 15, false},
        {"ram into a side attack", true, true, false, false, 30, 0, true},
        {"side attack on a destroyed player", false, true, false, true, 0, 0, false},
        {"destroyed car in its side attack", false, true, true, false, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh world, because lost health, destroyed flags and cancelled attacks
        // would carry over into the next one.
        Road r;
        CarAnimationMovement& movement = *r.enemy->carAnimationMovement;
        // The attack and destroyed flags are set by hand, so no animation or real destruction has
        // to run. Health is read after this setup, and the losses are differences, which makes
        // them independent of the cars' starting health.
        movement.isSCA = c.enemy_side_attack;
        movement.cancelSCAAttack = false;
        r.car->isSCAttacking = c.bashing;
        r.enemy->moduleIsDestroyed = c.enemy_destroyed;
        r.car->get_component<CarModuleHandler>()->moduleIsDestroyed = c.own_destroyed;
        const float enemy_before = r.enemy_health(), own_before = r.own_health();
        r.touch_enemy_frame();
        EXPECT_FLOAT_EQ(enemy_before - r.enemy_health(), c.enemy_loss);
        EXPECT_FLOAT_EQ(own_before - r.own_health(), c.own_loss);
        // The enemy's attack is cancelled just when both sides ram at once; then the enemy takes
        // the 30 and the player is spared the 15.
        EXPECT_EQ(movement.cancelSCAAttack, c.cancels);
    }
}

TEST(PlayerCarFrameCollision, SideAttacksDestroyThePlayersCarAndEndTheRunOnce)
{
    Road r;
    bool& sca = r.enemy->carAnimationMovement->isSCA;
    DestructionModuleHandler* module = r.car->get_component<DestructionModuleHandler>();
    ASSERT_TRUE(module);
    const float start = r.own_health();
    int rams = 0;
    while (!module->moduleIsDestroyed && rams < 100)
    {
        // Set again before every contact, so each one counts as a side attack even if the previous
        // ram changed the flag.
        sca = true;
        r.touch_enemy_frame();
        ++rams;
    }
    // The last ram may take more than is left, hence the rounding up: a health of 100 would need 7
    // rams of 15.
    EXPECT_EQ(rams, static_cast<int>(std::ceil(start / 15)));
    EXPECT_EQ(GameManager::instance->gameState, GameManager::GameState::GameOver);
    // The wreck takes no more rams and the run ends only once.
    r.touch_enemy_frame();
    // Gives a second end of the run, if one had been started, time to reach the log before the
    // messages are counted.
    r.step(2);
    EXPECT_EQ(r.log_count("Gameover...."), 1);
}

TEST(PlayerCarFrameCollision, AnEnemyBikeFrameAlwaysCostsTheBike100)
{
    for (bool bashing : {false, true})
    {
        SCOPED_TRACE(bashing ? "bashing" : "at rest");
        Road r;
        // The enemy car's frame stands in for a bike's: the bike's module is the unit above it.
        r.enemy->object().find_child("AnimParent/Model/Chassis")->tag = "EnemyBikeFrame";
        r.car->isSCAttacking = bashing;
        const float before = r.enemy_health(), own_before = r.own_health();
        r.touch_enemy_frame();
        // The loss is 100 with and without a bash, so the bash damage of 30 is not added for a
        // bike's frame, and the player loses nothing either way.
        EXPECT_FLOAT_EQ(before - r.enemy_health(), 100);
        EXPECT_FLOAT_EQ(own_before, r.own_health());
    }
}

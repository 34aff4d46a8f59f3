// The automatic weapons and drones of the player's car on a small scene: the timer routines, the
// bombs' flight and contact, the shield, drone slots and the drones' fire.
#include "damage/bomb_explosion_collision.h"
#include "enemies/enemy_crowd_handler.h"
#include "enemies/enemy_module_handler.h"
#include "flow/game_manager.h"
#include "game_world.h"
#include "platform/anim/animation.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "platform/physics/layer_mask.h"
#include "player/animation_calls.h"
#include "player/auto_shoot_weapon_controller.h"
#include "player/bomb_movement.h"
#include "player/camera_movement.h"
#include "player/drone_shoot_handler.h"
#include "player/player_car_controller.h"
#include "player/player_drone_handler.h"
#include "player/player_weapon_controller.h"
#include "progression/weapon_upgrades_data.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace game;
using platform::vec3;

namespace
{
// A bomb template: kinematic, with its inactive blast child.
std::string bomb(const std::string& id, const std::string& kind, vec3 at)
{
    // The id is spliced into every reference, so several templates can share one scene: "sticky"
    // yields "#sticky/Rigidbody" and a child with the id "stickyBlast". The child's name is plain
    // "Blast" for all of them, and by that name the tests look for an explosion. The template is
    // inactive, so it neither flies nor explodes itself.
    return R"({"name": ")" + id + R"(", "id": ")" + id + R"(", "active": false, "layer": 15,
      "transform": {"position": [)" +
           std::to_string(at.x) + "," + std::to_string(at.y) + "," + std::to_string(at.z) +
           R"(]}, "components": [{"type": "Rigidbody", "isKinematic": true},
        {"type": "SphereCollider", "radius": 0.2},
        {"type": "BombMovement", "rb": "#)" +
           id + R"(/Rigidbody", "explosionCollisionObj": "#)" + id + R"(Blast", "bombType": ")" +
           kind + R"("}, {"type": "Animation", "clips": [{"name": "Spin", "wrapMode": "Loop",
          "curves": [{"property": "localEulerAngles.y", "keys": [[0, 0], [1, 360]]}]}]}],
      "children": [{"name": "Blast", "id": ")" +
           id + R"(Blast", "active": false, "components": [{"type": "BombExplosionCollision",
          "side": "Player", "radius": 1, "layerMasks": ["Enemy"]}]}]})";
}

// The order of autoShootWeapons gives the weapon indices used below: 0 the simple bomb, 1 the
// shield, 2 the sticky bomb. The simple bomb starts at x = 10 so that its throw to the origin has
// a round length, and the sticky one starts straight above the enemy. The 0.2 s ShieldOut clip and
// the drone's timeToShoot of 0.8 come back in the expected times, so a change here must be made
// there too.
const std::string kScene = R"({"objects": [
  {"name": "Camera", "components": [{"type": "CameraMovement", "cameraRefs": ["#v0", "#v1"]}]},
  {"name": "V0", "id": "v0"}, {"name": "V1", "id": "v1"},
  {"prefab": "weapon_upgrades"},
  {"name": "UI", "components": [{"type": "UIManager", "sceneName": "City"}]},
  {"name": "Car", "components": [
      {"type": "PlayerWeaponController", "targetPoints": ["#aim", "#aim"], "GunResfs": ["#gun"]},
      {"type": "AutoShootWeaponController",
       "autoShootWeapons": ["#bomb", "#shield", "#sticky", "#flBomb"]},
      {"type": "PlayerCarController", "playerCarFrameTransform": "#frame",
       "carAttackPattern": [0, 0, 0, 0, 0, 0]}],
   "children": [
    {"name": "Frame", "id": "frame"}, {"name": "Aim", "id": "aim"}, {"name": "Gun", "id": "gun"},
    )" + bomb("bomb", "simpleBomb", vec3(10, 0, 0)) +
                           "," + bomb("sticky", "stickyBomb", vec3(0, 4, 0)) + "," +
                           bomb("flBomb", "simpleBomb", vec3(0, 4, 0)) + R"(,
    {"name": "Shield", "id": "shield", "active": false, "tag": "PlayerShield", "layer": 16,
     "components": [{"type": "Rigidbody", "useGravity": false, "constraints": 126},
       {"type": "SphereCollider", "radius": 2},
       {"type": "Animation", "playAutomatically": false, "clips": [{"name": "ShieldOut",
         "curves": [{"property": "localScale.x", "keys": [[0, 1], [0.2, 0]]}]}]},
       {"type": "AnimationCalls", "anim": "#shield/Animation"}]},
    {"name": "Drones", "components": [{"type": "PlayerDroneHandler", "droneObj": "#drone",
        "droneStrartPos": ["#s0", "#s1", "#s2", "#s3"], "dronTargetPos": ["#f0", "#f1", "#f2", "#f3"],
        "startPositionParent": "#ring"}],
     "children": [{"name": "Ring", "id": "ring", "children": [
        {"name": "S0", "id": "s0", "transform": {"position": [1, 0, 0]}},
        {"name": "S1", "id": "s1", "transform": {"position": [-1, 0, 0]}},
        {"name": "S2", "id": "s2", "transform": {"position": [0, 0, 1]}},
        {"name": "S3", "id": "s3", "transform": {"position": [0, 0, -1]}},
        {"name": "F0", "id": "f0", "transform": {"position": [2, 1, 0]}},
        {"name": "F1", "id": "f1", "transform": {"position": [-2, 1, 0]}},
        {"name": "F2", "id": "f2", "transform": {"position": [0, 1, 2]}},
        {"name": "F3", "id": "f3", "transform": {"position": [0, 1, -2]}}]},
      {"name": "Drone", "id": "drone", "active": false, "components": [{"type": "DroneShootHandler",
        "gunPointer": "#dgun", "weaponReferences": {"loadPrefab": "prefab:projectile_drone",
        "spawnPoint": "#dgun", "timeToShoot": 0.8, "speed": 50}}],
       "children": [{"name": "DroneGun", "id": "dgun"}]}]}]},
  {"name": "Enemy", "layer": 9, "transform": {"position": [0, 0, 0]},
   "components": [{"type": "EnemyModuleHandler"}, {"type": "BoxCollider", "size": [2, 1, 2]}]}
]})";

// The scene together with plain pointers into it. The world owns what they point to, so they hold
// as long as the fixture lives and the object is not destroyed. Tests may change dt between
// frames; the timer tests pick 0.25 and 0.125, which binary floats hold exactly, so that a
// countdown can land on 0 without rounding.
struct Arsenal : GameWorld
{
    PlayerWeaponController* car = nullptr;
    AutoShootWeaponController* autos = nullptr;
    PlayerDroneHandler* drones = nullptr;
    EnemyCrowdHandler* spawner = nullptr;
    double dt = 1.0 / 60;

    Arsenal() : GameWorld("aw")
    {
        std::vector<std::string> errors;
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(assets.build_scene_text(world, kScene, "arsenal.json", errors))
            << (errors.empty() ? "" : errors[0]);
        car = PlayerWeaponController::instance.get();
        autos = car->get_component<AutoShootWeaponController>();
        drones = car->object().get_component_in_children<PlayerDroneHandler>();
        // A spawner that never wakes: its wave is the list the test sets.
        platform::Object& holder = world.create_object("Spawner");
        // Must come before the component is added: on an active object the component could wake as
        // soon as it is attached.
        holder.set_active(false);
        spawner = holder.add_component<EnemyCrowdHandler>();
        // The instance is set by hand, as a component that never wakes cannot be counted on to
        // announce itself.
        EnemyCrowdHandler::instance = spawner;
        spawner->enemyModuleHandlers = {enemy()->get_component<EnemyModuleHandler>()};
    }
    platform::Object* enemy() const { return world.find("Enemy"); }
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            world.frame(dt);
    }
    WeaponUpgradesData& levels() const { return *WeaponUpgradesData::instance; }
    // Writes the table entry for the current level and leaves the level alone, so the weapon finds
    // the test's value where it looks up its own. It has to run before the weapon is activated, or
    // a first countdown may already have begun with the old value.
    void set_value(WeaponUpgradesData::LvlData& d, float v) const
    {
        d.ValueByLevel[static_cast<size_t>(d.level)] = v;
    }
    // Live copies of a template, by the copy's name.
    int copies(const std::string& name) const
    {
        // A copy may still hang on the car or, once thrown, stand at the root of the world, so
        // both lists are counted. Objects about to be destroyed are still listed and have to be
        // skipped.
        int n = 0;
        for (const platform::Object* c : car->object().children())
            n += c->name == name + "(Clone)" && !c->destroy_pending();
        for (const platform::Object* r : world.roots())
            n += r->name == name + "(Clone)" && !r->destroy_pending();
        return n;
    }
    // Looks at the roots only: a bomb that has stuck to an enemy is its child and no longer turns
    // up here.
    std::vector<platform::Object*> named(const std::string& name) const
    {
        std::vector<platform::Object*> out;
        for (platform::Object* r : world.roots())
            if (r->name == name && !r->destroy_pending())
                out.push_back(r);
        return out;
    }
};
} // namespace

// [SECTION] Timers
TEST(AutoShootWeaponController, TimerAtExactlyZeroFiresAFrameLaterAndStandsStillWhileHeld)
{
    Arsenal a;
    a.dt = 0.25;
    a.set_value(a.levels().powerupTimers[0], 1);
    // With the enemy off no bomb goes off, so the number of live copies equals the number of
    // throws.
    a.enemy()->set_active(false); // nothing to touch
    a.autos->ActivateAutoShootWeapon(0);
    platform::RoutineHandle first = a.autos->simpleBombCoroutine;
    a.autos->ActivateAutoShootWeapon(0);
    EXPECT_EQ(a.autos->simpleBombCoroutine.id(), first.id()) << "a second request is ignored";
    // Four frames of 0.25 take the timer from 1 to exactly 0, which does not fire yet; the fifth
    // takes it below.
    a.step(4);
    EXPECT_EQ(a.copies("bomb"), 0) << "the timer stands at exactly 0";
    a.step();
    EXPECT_EQ(a.copies("bomb"), 1);
    // Held: nothing comes however long, and the timer keeps its value.
    a.step(2); // 0.5 s left
    a.car->canFire = false;
    // Five seconds of holding fire, ten times what was left on the timer.
    a.step(20);
    EXPECT_EQ(a.copies("bomb"), 1);
    a.car->canFire = true;
    // The remaining 0.5 s brings the timer to exactly 0 again, so the second bomb comes one frame
    // later. Had the timer run on while held, it would have come on the first frame after release.
    a.step(2);
    EXPECT_EQ(a.copies("bomb"), 1);
    a.step();
    EXPECT_EQ(a.copies("bomb"), 2);
}

TEST(AutoShootWeaponController, ShieldStaysItsTimeRetreatsAndReturnsAfterItsInterval)
{
    Arsenal a;
    a.dt = 0.125;
    a.set_value(a.levels().shieldActiveTimers, 3);
    a.set_value(a.levels().powerupTimers[1], 5);
    a.autos->ActivateAutoShootWeapon(1);
    // Times at which a shield appeared, disappeared and began its retreat, found by watching
    // shieldObj from frame to frame.
    std::vector<double> rose, gone, retreat;
    platform::Object* shown = nullptr;
    for (int i = 0; i < 160; ++i) // 20 s
    {
        a.step();
        const double now = a.world.time().time();
        // Reads as null once the shield is gone. A different pointer than last frame means a new
        // shield, even if no empty frame was seen in between.
        platform::Object* s = a.autos->shieldObj.get();
        if (s && s != shown)
            rose.push_back(now);
        // If a new shield is up, it has just been added to rose but has not gone yet, so it is
        // taken off the bound. The subtraction cannot wrap below zero, because a shield that is up
        // has already been counted.
        if (shown && (!s || s != shown) && gone.size() < rose.size() - (s ? 1 : 0))
            gone.push_back(now);
        // Notes just the first frame of each retreat: once its time is stored the sizes are equal
        // until the next shield rises.
        if (s && retreat.size() < rose.size() &&
            s->get_component<platform::Animation>()->is_playing("ShieldOut"))
            retreat.push_back(now);
        shown = s;
    }
    ASSERT_GE(rose.size(), 2u);
    ASSERT_GE(gone.size(), 1u);
    ASSERT_GE(retreat.size(), 1u);
    EXPECT_NEAR(rose[0], 1.125, 1e-6) << "the first after 1 s, a frame past zero";
    // The tolerances are a little over one frame of 0.125, and over two for the last check, where
    // two events are each rounded to a frame. In numbers: up at 1.125, retreating at about 4.125,
    // gone 0.2 s of clip later, and up again some 5 s after that, well within the 20 s watched.
    EXPECT_NEAR(retreat[0] - rose[0], 3, 0.13);
    EXPECT_NEAR(gone[0] - rose[0], 3.2, 0.13);
    EXPECT_NEAR(rose[1] - gone[0], 5, 0.26);
}

TEST(AutoShootWeaponController, IndexThreeBashesAndOthersDoNothing)
{
    Arsenal a;
    a.step();
    a.autos->ActivateAutoShootWeapon(3);
    // Index 3 starts an attack by the car itself and no timer routine, which is why all the
    // handles are still empty below.
    EXPECT_NE(a.car->playerCarController->carAttackType, PlayerCarController::CarAttackType::None);
    // Indices past the end and below zero must be ignored, not used to look up a weapon.
    a.autos->ActivateAutoShootWeapon(7);
    a.autos->ActivateAutoShootWeapon(-1);
    EXPECT_FALSE(a.autos->simpleBombCoroutine || a.autos->shieldCoroutine ||
                 a.autos->stickyBombCoroutine || a.autos->droneGenerator);
}

// [SECTION] Bombs
TEST(BombMovement, RisesHalfTheThrowAboveTheLineAtMidFlightThenFalls)
{
    Arsenal a;
    a.enemy()->set_active(false);
    // The list still holds the enemy even though it is inactive, so it has to be emptied as well.
    a.spawner->enemyModuleHandlers.clear(); // no enemy: the origin is aimed at
    // With the timer at 0 the first frame already takes it below zero, so the bomb is in the air
    // after two frames.
    a.set_value(a.levels().powerupTimers[0], 0);
    a.autos->ActivateAutoShootWeapon(0);
    a.step(2);
    ASSERT_EQ(a.named("bomb(Clone)").size(), 1u);
    BombMovement& b = *a.named("bomb(Clone)")[0]->get_component<BombMovement>();
    EXPECT_EQ(b.object().parent(), nullptr) << "thrown free of the car";
    // Half the throw of 10 units from x = 10 to the origin. Flight time runs from 0 to 1, so at
    // 0.5 the bomb is halfway, at x = 5, and this height above the straight line.
    EXPECT_FLOAT_EQ(b.height, 5);
    EXPECT_NEAR(b.position_at(0.5f).y, 5, 1e-5f);
    EXPECT_NEAR(b.position_at(0.5f).x, 5, 1e-5f);
    EXPECT_EQ(b.position_at(1), vec3(0));
    // Stops up to a frame after the middle, when the bomb is already a little past its peak; hence
    // the tolerance.
    while (b.time < 0.5f)
        a.step();
    EXPECT_NEAR(b.transform().position().y, 4.95f, 0.2f);
    while (b.canBombMove)
        a.step();
    // The flight ends on the first frame past 1, and from there on nothing but gravity moves the
    // bomb.
    EXPECT_GT(b.time, 1);
    float y = b.transform().position().y;
    a.step(10);
    EXPECT_LT(b.transform().position().y, y) << "left to gravity";
}

TEST(BombMovement, StickyBombGoesOffTwoSecondsAfterTouchingAtTheTargetsNewPlace)
{
    for (bool target_dies : {false, true})
    {
        SCOPED_TRACE(target_dies);
        Arsenal a;
        a.autos->InstantiateFLBomb(); // a plain bomb would do; the sticky one is template 2
        a.step();
        // The extra bomb is cleared away so that it cannot blow up among the blasts counted later.
        for (platform::Object* fl : a.named("flBomb(Clone)"))
            a.world.destroy(*fl);
        a.set_value(a.levels().powerupTimers[2], 0);
        a.autos->ActivateAutoShootWeapon(2);
        a.step(2);
        // With its timer at 0 the routine would go on throwing; stopping it leaves exactly one
        // bomb to follow.
        a.autos->stickyBombCoroutine.stop();
        ASSERT_EQ(a.named("sticky(Clone)").size(), 1u);
        BombMovement& b = *a.named("sticky(Clone)")[0]->get_component<BombMovement>();
        int frames = 0;
        // The frame limit of two seconds turns a bomb that misses into a failed check instead of
        // an endless loop. isDestroyed is only a mark set at the touch: the object itself lives
        // on, which is why b can still be read below.
        while (!b.isDestroyed && frames++ < 120)
            a.step();
        ASSERT_TRUE(b.isDestroyed) << "it reached the enemy";
        EXPECT_EQ(b.object().parent(), a.enemy()) << "it rides along";
        EXPECT_EQ(b.get_component<platform::Animation>(), nullptr) << "its spin stops";
        // Moved after the touch: a bomb left behind would blast near x = 0, one that rides along
        // near 5.
        a.enemy()->transform().set_position(vec3(5, 0, 0));
        if (target_dies)
            a.world.destroy(*a.enemy());
        const double touched = a.world.time().time();
        // 115 frames are about 1.92 s, just short of the two-second fuse. The loop after it goes
        // on to 2.1 s, just past it.
        a.step(115);
        EXPECT_TRUE(a.named("Blast").empty()) << "not yet";
        while (a.world.time().time() - touched < 2.1)
            a.step();
        std::vector<platform::Object*> blasts = a.named("Blast");
        // The bomb is a child of the enemy and is destroyed with it, so its fuse never ends in a
        // blast.
        if (target_dies)
            EXPECT_TRUE(blasts.empty()) << "gone with what it rode on";
        else
        {
            ASSERT_EQ(blasts.size(), 1u);
            EXPECT_NEAR(blasts[0]->transform().position().x, 5, 0.6f);
        }
    }
}

// [SECTION] Drones
TEST(PlayerDroneHandler, OneDronePerRequestUpToTheSlots)
{
    Arsenal a;
    a.step();
    for (int i = 0; i < 3; ++i)
        a.drones->GenerateDrones(5);
    EXPECT_EQ(a.drones->droneCount, 3) << "one drone per call, whatever the count";
    // Five calls in all for four slots: the last one is refused, without an error and without
    // growing the list.
    a.drones->GenerateDrones(1);
    a.drones->GenerateDrones(1);
    EXPECT_EQ(a.drones->droneCount, 4);
    EXPECT_EQ(a.drones->dronesRefs.size(), 4u);
    EXPECT_EQ(a.named("Drone(Clone)").size(), 4u);
    EXPECT_TRUE(a.drones->canDroneFollowTargetPos);
    a.step(120);
    // Read after the two seconds of flight, because the follow point moves as well and an earlier
    // position would be out of date.
    const vec3 follow = a.world.find("F1")->transform().position();
    EXPECT_LT(glm::distance(a.drones->dronesRefs[1]->transform().position(), follow), 0.3f)
        << "drone 1 flies to its follow point, which circles slowly";
}

TEST(PlayerDroneHandler, RangeBySideAndBackViewAndTheFirstShotWaits)
{
    Arsenal a;
    a.step();
    a.drones->GenerateDrones(1);
    DroneShootHandler& d = *a.drones->dronesRefs[0]->get_component<DroneShootHandler>();
    struct Case
    {
        int view;
        float distance;
        bool attacks;
    };
    // The pairs straddle the range, which lies between 6.5 and 7.5 in view 0 and between 29 and 31
    // in view 1. In range and out of range alternate, so the flag has to fall as well as rise from
    // one frame to the next.
    const Case cases[] = {{0, 6.5f, true}, {0, 7.5f, false}, {1, 29, true}, {1, 31, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        a.world.find("Camera")->get_component<CameraMovement>()->cameraViewIndex = c.view;
        a.enemy()->transform().set_position(vec3(0, 0, c.distance));
        a.step();
        EXPECT_EQ(a.drones->isAttacking, c.attacks);
        if (c.attacks)
        {
            EXPECT_NEAR(a.drones->shootTargetPos.y, 0.5f, 1e-5f) << "half a unit above the root";
        }
    }
    // Made at 1/60 s and in range from then on: no shot before 0.5 s nor before timeToShoot.
    a.world.find("Camera")->get_component<CameraMovement>()->cameraViewIndex = 0;
    a.enemy()->transform().set_position(vec3(0, 0, 4));
    double first_shot = -1;
    // Two seconds at most, comfortably more than the 1.32 s expected, so a drone that never fires
    // leaves -1 and fails below.
    for (int i = 0; i < 120 && first_shot < 0; ++i)
    {
        a.step();
        if (!a.named("projectile_drone(Clone)").empty())
            first_shot = a.world.time().time();
    }
    EXPECT_TRUE(d.canAttack);
    // The half second of waiting and the 0.8 s timer run one after the other, not side by side.
    // The tolerance is a little over two frames.
    EXPECT_NEAR(first_shot, 1.0 / 60 + 0.5 + 0.8, 0.04);
    // After the first shot the timer is refilled from the current upgrade level and no longer from
    // the template's own value.
    EXPECT_FLOAT_EQ(d.tempTimer, a.levels().GetDroneShootTimer());
}

TEST(PlayerDroneHandler, GameOverStopsTheDronesAndASlotWithoutFollowPointStopsFollowing)
{
    Arsenal a;
    a.step();
    a.drones->GenerateDrones(1);
    a.drones->GenerateDrones(1);
    a.enemy()->transform().set_position(vec3(0, 0, 4));
    a.step(60);
    platform::Object& holder = a.world.create_object("Game");
    // Inactive before the manager is added, for the same reason as the spawner; it serves only to
    // hold a game state.
    holder.set_active(false);
    GameManager* game = holder.add_component<GameManager>();
    game->gameState = GameManager::GameState::GameOver;
    // The manager is not found by itself here, so each drone is handed it directly.
    for (auto& drone : a.drones->dronesRefs)
        drone->get_component<DroneShootHandler>()->gameManager = game;
    const vec3 at = a.drones->dronesRefs[0]->transform().position();
    const size_t shots = a.named("projectile_drone(Clone)").size();
    // Lifted off its place: a drone that still followed would fly back. Exact equality is fair
    // here because nothing may touch the position at all.
    a.drones->dronesRefs[0]->transform().set_position(at + vec3(0, 3, 0));
    a.step(60);
    EXPECT_EQ(a.drones->dronesRefs[0]->transform().position(), at + vec3(0, 3, 0));
    // Shots already in the air may run out meanwhile, so the count may drop but must not rise.
    EXPECT_LE(a.named("projectile_drone(Clone)").size(), shots) << "no new shots";
    game->gameState = GameManager::GameState::Running;
    // The next drone's slot has no follow point: every drone drifts home and none fires.
    a.drones->dronTargetPos[2] = nullptr;
    a.drones->GenerateDrones(1);
    a.step(2);
    EXPECT_FALSE(a.drones->canDroneFollowTargetPos);
    // The enemy is still 4 units away, within range, so it is the missing follow point that holds
    // their fire.
    EXPECT_FALSE(a.drones->isAttacking);
}

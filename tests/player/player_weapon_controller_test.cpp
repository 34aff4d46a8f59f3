// Aiming, the trigger, the FL power and the guns of the player's car, on a small scene with the
// game's own projectile templates and upgrade levels.
#include "damage/particle_manager.h"
#include "enemies/enemy_module_handler.h"
#include "game_world.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particles_system.h"
#include "platform/ui/interface.h"
#include "player/auto_shoot_weapon_controller.h"
#include "player/bullet_collision.h"
#include "player/camera_movement.h"
#include "player/gun_shoot_handler.h"
#include "player/player_car_controller.h"
#include "player/player_weapon_controller.h"
#include "progression/upgrade_cards_handler.h"
#include "progression/weapon_upgrades_data.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace game;
using platform::vec2;
using platform::vec3;

namespace
{
// The player's car with a machine gun and a flame thrower, the aim marker on a screen canvas with
// one button, a camera looking down the road at a wall of the Enemy layer, and the upgrade data.
const char* kScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 2, -10]},
   "components": [{"type": "Camera"}, {"type": "CameraMovement", "cameraRefs": ["#view0", "#view1"]}]},
  {"name": "View0", "id": "view0", "transform": {"position": [0, 2, -10]}},
  {"name": "View1", "id": "view1", "transform": {"position": [0, 2, -10]}},
  {"name": "Wall", "layer": 9, "transform": {"position": [0, 0, 20], "scale": [100, 100, 1]},
   "components": [{"type": "BoxCollider"}]},
  {"prefab": "weapon_upgrades"},
  {"name": "Effects", "components": [{"type": "ParticleManager",
      "bulletCarCollisionParticle": "prefab:fx_sparks", "fireCollisionParticle": "prefab:fx_fire"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform",
      "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [
    {"name": "Aim", "id": "aim", "components": [{"type": "RectTransform", "sizeDelta": [40, 40]},
                                                {"type": "Image", "raycastTarget": false}]},
    {"name": "Button", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [100, 100]},
        {"type": "Image"}, {"type": "Button"}]}]},
  {"name": "UI", "components": [{"type": "UIManager", "sceneName": "City", "aimUI": "#aim"}]},
  {"name": "Car", "components": [
      {"type": "PlayerWeaponController", "targetHitLayers": ["Enemy"],
       "targetPoints": ["#aimSide", "#aimBack"], "GunResfs": ["#gun0", "#gun1", "#gun2"]},
      {"type": "AutoShootWeaponController", "autoShootWeapons": ["#fl", "#fl", "#fl", "#fl"]},
      {"type": "PlayerCarController", "playerCarFrameTransform": "#frame",
       "carAttackPattern": [0, 0, 0, 0, 0, 0]}],
   "children": [
    {"name": "Frame", "id": "frame"},
    {"name": "FLBomb", "id": "fl", "active": false},
    {"name": "AimSide", "id": "aimSide"}, {"name": "AimBack", "id": "aimBack"},
    {"name": "Gun0", "id": "gun0"},
    {"name": "Gun1", "id": "gun1", "active": false, "components": [{"type": "GunShootHandler",
        "weaponReferences": {"loadPrefab": "prefab:projectile_machine_gun", "spawnPoint": "#muzzle1",
                             "weaponType": "Pistol", "timeToShoot": 0.1, "weaponNumber": 1}}],
     "children": [{"name": "Muzzle1", "id": "muzzle1", "transform": {"position": [0, 1, 0]}}]},
    {"name": "Gun2", "id": "gun2", "active": false, "components": [{"type": "GunShootHandler",
        "weaponReferences": {"loadPrefab": "prefab:projectile_fire", "spawnPoint": "#muzzle2",
                             "weaponType": "FlameThrower", "weaponNumber": 2},
        "flameThrowerParticleLists": [{"flameThrowerParticlesByView": ["#side/ParticleSystem"]},
                                      {"flameThrowerParticlesByView": ["#back/ParticleSystem"]}]}],
     "children": [{"name": "Muzzle2", "id": "muzzle2", "transform": {"position": [0, 1, 0]}},
        {"name": "Side", "id": "side", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
        {"name": "Back", "id": "back", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]}]},
  {"name": "Unit", "components": [{"type": "EnemyModuleHandler"}]},
  {"name": "Unit2", "components": [{"type": "EnemyModuleHandler"}]}
]})";

// Builds the scene and keeps plain pointers into it, so they are valid just as long as this world.
// The first step runs before the interface is laid out, and both happen before a test sends its
// first touch, because whether a point lies over the button depends on that layout.
struct Fight : GameWorld
{
    PlayerWeaponController* car = nullptr;
    platform::Object* marker = nullptr;

    Fight() : GameWorld("pwc")
    {
        std::vector<std::string> errors;
        EXPECT_TRUE(assets.build_scene_text(world, kScene, "fight.json", errors))
            << (errors.empty() ? "" : errors[0]);
        car = PlayerWeaponController::instance.get();
        marker = world.find("Aim");
        step();
        platform::point_over_interface(world, {0, 0}); // lays the interface out
    }
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            world.frame(1.0 / 60);
    }
    platform::Input& input() { return world.input(); }
    // In this scene Gun1 and Gun2 carry a GunShootHandler and Gun0 is an empty object, so the
    // index must be 1 or 2.
    GunShootHandler& gun(int i) const
    {
        return *world.find(("Gun" + std::to_string(i)).c_str())->get_component<GunShootHandler>();
    }
    WeaponUpgradesData& levels() const { return *WeaponUpgradesData::instance; }
    PlayerCarController& manoeuvres() const { return *car->playerCarController; }
};
} // namespace

TEST(PlayerWeaponController, DragMovesTheMarkerLikeATrackPad)
{
    Fight f;
    // The marker's start is stored because the drag is relative: the finger goes down at an
    // unrelated point, and the marker must shift by the finger's movement rather than jump to it.
    vec3 start = f.marker->transform().position();
    f.input().press_pointer({600, 300});
    f.step();
    f.input().move_pointer({700, 300});
    f.step();
    // A drag of 100 pixels is scaled by the frame time of 1/60 s, which gives about 1.67 pixels at
    // the default speed.
    EXPECT_NEAR(f.marker->transform().position().x - start.x, 100.0f / 60, 1e-3f);
    EXPECT_NEAR(f.marker->transform().position().y, start.y, 1e-4f);
    EXPECT_EQ(f.car->controlStat, PlayerWeaponController::ControlStat::Manual);
    EXPECT_TRUE(f.car->isTouchingScreen);
    // The aim targets of both views moved together.
    EXPECT_EQ(f.world.find("AimSide")->transform().local_position(),
              f.world.find("AimBack")->transform().local_position());
    // The wall is centred at z = 20 and is 1 thick after scaling, so its near face lies at 19.5.
    EXPECT_NEAR(f.car->shootTargetPos.z, 19.5f, 1e-3f) << "the ray hits the wall";
}

TEST(PlayerWeaponController, MarkerStopsAtTheScreenEdges)
{
    Fight f;
    f.car->aimMoveSpeed = 60; // one pixel per pixel at 60 frames per second
    // Each pair is a drag and the marker position expected after it, where -1 marks an axis that
    // is not checked. 5000 pixels at this speed would carry the marker from the middle far beyond
    // any edge of the 1280 by 720 screen.
    constexpr std::pair<vec2, vec2> drags[] = {{{-5000, 0}, {0, -1}},
                                               {{5000, 0}, {1280, -1}},
                                               {{0, -5000}, {-1, 0}},
                                               {{0, 5000}, {-1, 720}}};
    for (auto [drag, expect] : drags)
    {
        // Gives each drag its own number in a failure message: -5000, 5000, -35000 and 35000.
        SCOPED_TRACE(drag.x + drag.y * 7);
        f.marker->transform().set_position({640, 360, 0});
        // The touch may start off the screen, as just the movement from this point matters.
        f.input().press_pointer({2000, 2000});
        f.step();
        f.input().move_pointer(vec2(2000, 2000) + drag);
        f.step();
        vec3 at = f.marker->transform().position();
        if (expect.x >= 0)
        {
            EXPECT_FLOAT_EQ(at.x, expect.x);
        }
        if (expect.y >= 0)
        {
            EXPECT_FLOAT_EQ(at.y, expect.y);
        }
        // Ends this drag, so that the next press starts a new one instead of adding the jump back
        // to (2000, 2000) as movement.
        f.input().release_pointer();
        f.step();
    }
}

TEST(PlayerWeaponController, FingerLiftFiresTheFLPowerOnlyOnThePlayArea)
{
    struct Case
    {
        const char* what;
        vec2 lift;
        bool panel_open;
        int dodges;
    };
    // All three touches start at the same point on the play area, so what differs is where the
    // finger is lifted and whether the panel is open. The button covers the 100 by 100 pixels in
    // the corner at (0, 0), which puts (50, 50) inside it.
    const Case cases[] = {{"play area", {640, 400}, false, 1},
                          {"over a button", {50, 50}, false, 0},
                          {"card panel open", {640, 400}, true, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fight f;
        UpgradeCardsHandler::instance->upgradePanelActive = c.panel_open;
        f.input().press_pointer({640, 400});
        f.step();
        EXPECT_TRUE(f.car->isTouchingScreen);
        f.input().move_pointer(c.lift);
        f.step();
        f.input().release_pointer(c.lift);
        f.step();
        EXPECT_FALSE(f.car->isTouchingScreen);
        // The FL power shows itself as a dodge of the car here. Comparing two bools checks both
        // directions: it must start in the first case and must not in the others.
        EXPECT_EQ(f.manoeuvres().carAttackType == PlayerCarController::CarAttackType::Dodge,
                  c.dodges == 1);
    }
}

TEST(PlayerWeaponController, TouchStartingOnAButtonDoesNotHoldTheTrigger)
{
    Fight f;
    vec3 start = f.marker->transform().position();
    f.input().press_pointer({50, 50});
    f.step();
    f.input().move_pointer({650, 400});
    f.step();
    EXPECT_FALSE(f.car->isTouchingScreen);
    // The finger travels 600 pixels to the right, which at 1/60 per pixel moves the marker by
    // about 10.
    EXPECT_GT(f.marker->transform().position().x, start.x) << "the drag still moves the marker";
}

TEST(PlayerWeaponController, FLBombCoolDown)
{
    Fight f;
    f.car->selectedFLPower = 1;
    // Counts the active copies among the car's children. The template is left out twice over: it
    // is inactive, and its name has no "(Clone)" suffix.
    auto fl_bombs = [&] {
        int n = 0;
        for (const platform::Object* c : f.car->object().children())
            n += c->name == "FLBomb(Clone)" && c->active_self();
        return n;
    };
    // A full touch takes two frames, one to see the press and one to see the release, and the
    // release is what fires the power.
    auto lift = [&] {
        f.input().press_pointer({640, 400});
        f.step();
        f.input().release_pointer({640, 400});
        f.step();
    };
    lift();
    EXPECT_EQ(fl_bombs(), 1);
    // The timer has already lost one frame of 1/60 s, since it is set and counted down within the
    // same step.
    EXPECT_NEAR(f.car->FLbombPowerTimer, f.levels().GetFLBombTimer() - 1.0f / 60, 1e-4f);
    lift();
    EXPECT_EQ(fl_bombs(), 1) << "ignored during the cool-down";
    // Cuts the wait short. One frame of about 0.0167 s takes 0.01 to about -0.0067, and there the
    // timer rests, which is what the comparison after three more frames shows.
    f.car->FLbombPowerTimer = 0.01f;
    f.step(3);
    EXPECT_LT(f.car->FLbombPowerTimer, 0);
    float rested = f.car->FLbombPowerTimer;
    f.step(3);
    EXPECT_FLOAT_EQ(f.car->FLbombPowerTimer, rested) << "stops counting below zero";
    lift();
    // The first bomb is still an active child, so a second shot makes the count 2.
    EXPECT_EQ(fl_bombs(), 2);
}

TEST(PlayerWeaponController, SecondSetEnemyModuleReplacesThePendingOne)
{
    Fight f;
    auto* first = f.world.find("Unit")->get_component<EnemyModuleHandler>();
    auto* second = f.world.find("Unit2")->get_component<EnemyModuleHandler>();
    f.car->SetEnemyModule(first, 0.5f);
    f.step(10);
    f.car->SetEnemyModule(second, 0.5f);
    // 35 frames have passed since the first call, more than its 30, yet nothing is set; the second
    // call has had 25 of its own 30. The ten frames that follow complete it.
    f.step(25);
    EXPECT_FALSE(f.car->currentEnemyModule) << "the first was cancelled";
    f.step(10);
    EXPECT_EQ(f.car->currentEnemyModule.get(), second);
    second->moduleIsDestroyed = true;
    f.step();
    EXPECT_FALSE(f.car->currentEnemyModule) << "a destroyed unit is cleared";
}

TEST(GunShootHandler, IntervalRoundsUpToWholeFramesAndDamageIsTruncated)
{
    Fight f;
    f.car->ActiveGun(1);
    // Index 1 is the gun's weaponNumber. The upgrade tables are replaced by lists with a single
    // value, so the interval and the damage come from here and not from the gun's own timeToShoot
    // of 0.1.
    f.levels().WeaponTimeToShootLevelDatas[1].ValueByLevel = {0.125f};
    f.levels().WeaponDamageLevelData[1].ValueByLevel = {12.9f};
    f.step(10); // rested longer than the first wait
    std::vector<int> shot_frames;
    // The finger stays down to the end of the test, so when the gun stops later it is because of
    // canFire and not because of a released trigger.
    f.input().press_pointer({640, 400});
    for (int frame = 0; frame < 40; ++frame)
    {
        float before = f.gun(1).tempTimer;
        f.step();
        // A shot is recognised by tempTimer being greater after the frame than before it.
        if (f.gun(1).tempTimer > before)
            shot_frames.push_back(frame);
    }
    ASSERT_GE(shot_frames.size(), 3u);
    EXPECT_EQ(shot_frames[0], 0) << "a rested gun fires on the touch's first frame";
    // The half frame is not carried over to the next wait: the gaps are 8, 8, 8 and not 7 and 8 in
    // turn. In 40 frames that gives shots at 0, 8, 16, 24 and 32.
    for (size_t i = 1; i < shot_frames.size(); ++i)
        EXPECT_EQ(shot_frames[i] - shot_frames[i - 1], 8) << "0.125 s is 7.5 frames";
    std::vector<BulletCollision*> shots;
    f.world.find_objects_of_type(shots);
    ASSERT_FALSE(shots.empty());
    // 12.9 loses its fraction and is not rounded to 13.
    EXPECT_EQ(shots[0]->DamageAmount, 12);
    f.car->canFire = false;
    float held = f.gun(1).tempTimer;
    f.step(5);
    EXPECT_FLOAT_EQ(f.gun(1).tempTimer, held) << "a destroyed car's gun stops";
}

TEST(GunShootHandler, FlamesFollowTheViewAndTheFinger)
{
    Fight f;
    f.car->ActiveGun(2);
    auto* side = f.world.find("Side")->get_component<platform::ParticleSystem>();
    auto* back = f.world.find("Back")->get_component<platform::ParticleSystem>();
    f.input().press_pointer({640, 400});
    f.step();
    EXPECT_TRUE(side->is_playing());
    EXPECT_FALSE(back->is_playing());
    // The view changes while the finger is still down, so one frame has to stop the old view's
    // flames and start those of the new one.
    CameraMovement::instance->cameraViewIndex = 1;
    f.step();
    EXPECT_FALSE(side->is_playing());
    EXPECT_TRUE(back->is_playing());
    f.input().release_pointer({640, 400});
    f.step();
    EXPECT_FALSE(side->is_playing());
    EXPECT_FALSE(back->is_playing());
}

TEST(BulletCollision, PistolAndFireProjectilesHittingScenery)
{
    struct Case
    {
        const char* prefab;
        int sparks, burns;
    };
    const Case cases[] = {{"projectile_pistol", 1, 0}, {"projectile_fire", 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.prefab);
        Fight f;
        std::vector<std::string> errors;
        platform::Object* tmpl = f.assets.prefab(f.world, c.prefab, errors);
        ASSERT_NE(tmpl, nullptr);
        // The shot starts at z = 10 and flies one unit per frame, so it meets the wall's face at
        // 19.5 after about ten frames. The 20 frames stepped below leave time for the effect to
        // appear.
        platform::Object& shot =
            f.world.instantiate(*tmpl, vec3(0, 0, 10), platform::quat(1, 0, 0, 0));
        shot.get_component<platform::Rigidbody>()->set_velocity({0, 0, 60});
        // A Ref turns false once its object is destroyed, which makes it possible to ask about the
        // projectile after it has gone; a plain pointer could not tell.
        platform::Ref<platform::Object> alive = &shot;
        // Each effect copy counted once, the frame it appears, wherever it sits.
        std::vector<platform::Ref<platform::Object>> seen;
        int sparks = 0, burns = 0;
        // It calls itself for the children, so it needs a named std::function that it can capture
        // by reference. Effects live for several frames, and without the seen list each would be
        // counted again in every one of them.
        std::function<void(platform::Object&)> look = [&](platform::Object& o) {
            const bool spark = o.name == "FxSparks(Clone)", fire = o.name == "FxFire(Clone)";
            if ((spark || fire) && std::find(seen.begin(), seen.end(), &o) == seen.end())
            {
                seen.emplace_back(&o);
                sparks += spark;
                burns += fire;
            }
            for (platform::Object* child : o.children())
                look(*child);
        };
        for (int i = 0; i < 20; ++i)
        {
            f.step();
            for (platform::Object* root : f.world.roots())
                look(*root);
        }
        EXPECT_EQ(sparks, c.sparks);
        // Neither projectile may leave a burn on scenery: the fire projectile vanishes here
        // without any effect of its own.
        EXPECT_EQ(burns, c.burns);
        EXPECT_FALSE(alive) << "every contact removes the projectile";
    }
}

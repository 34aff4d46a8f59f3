// Damage flowing from a part to its unit: health, the health bar, the flash, breaking off and the
// tear-apart of a whole unit, on small units built from inline scene data.
#include "character_fixture.h"
#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "damage/health_bar_refs.h"
#include "damage/health_handler.h"
#include "damage/ice_effect_handler.h"
#include "damage/ragdoll_handler.h"
#include "enemies/enemy_module_handler.h"
#include "enemies/tire_paticle_position_handler.h"
#include "flow/game_manager.h"
#include "flow/slow_motion_manager.h"
#include "game_world.h"
#include "headless_world.h"
#include "platform/anim/animation.h"
#include "platform/core/log.h"
#include "platform/data/settings_store.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphic.h"
#include "player/player_weapon_controller.h"
#include "unit_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace game;
using platform::vec3;

using namespace fixture;

TEST(DestructionModule, BarsShowTheStartHealthAfterTheFirstFrame)
{
    // The second argument names the part whose health stands for the whole unit. The bar therefore
    // shows Body's 100, not 130 with the door added.
    Unit u(unit({part("Door", 30), part("Body", 100, "CarUpperBody")}, "Body"));
    // The bar has two sets of text and fill objects, the second with a "2" after the name, and
    // both must show the same value.
    for (const char* bar : {"", "2"})
    {
        SCOPED_TRACE(bar);
        EXPECT_EQ(u.bar_text((std::string("Count") + bar).c_str()), "100");
        EXPECT_FLOAT_EQ(u.bar_fill((std::string("Fill") + bar).c_str()), 1.0f);
    }
}

TEST(DestructionModule, DoorBreaksOffAndTheUnitLivesOn)
{
    Unit u(unit({part("Door", 30), part("Body", 100, "CarUpperBody")}, "Body"));
    DMPartDamageHandler& door = u.part("Door");
    // The whole hit of 40 is passed on to Body, not just the 30 the door had left: the door ends
    // at -10 and Body at 100 - 40 = 60, which is a fill of 0.6.
    door.DamagePart(40, nullptr, false);
    EXPECT_FLOAT_EQ(u.health("Door").currentHealth, -10);
    EXPECT_TRUE(u.health("Door").is_dead());
    EXPECT_FLOAT_EQ(u.health("Body").currentHealth, 60);
    EXPECT_FLOAT_EQ(u.bar_fill(), 0.6f);
    EXPECT_EQ(u.bar_text(), "60");
    EXPECT_EQ(u.bar_text("Count2"), "60");
    EXPECT_TRUE(door.destroyed);
    EXPECT_FALSE(u.in_list(door));
    EXPECT_EQ(door.object().parent(), nullptr) << "a broken part leaves the unit";
    EXPECT_FALSE(u.module().moduleIsDestroyed);
    EXPECT_FALSE(u.part("Body").destroyed);
    u.w.step();
    EXPECT_NE(u.obj("Car"), nullptr);
    EXPECT_NE(door.partRb.get(), nullptr) << "a body is added to fly off with";
}

TEST(DestructionModule, HitThatKillsPartAndUnitTearsEverythingApartOnce)
{
    // One hit of 40 on the door kills two things at once: the door goes to -10 and so does Body,
    // 30 - 40, which ends the unit. The bonnet is never hit, so it shows what happens to a part
    // that is still alive.
    Unit u(unit({part("Door", 30), part("Bonnet", 50), part("Body", 30, "CarUpperBody")}, "Body"));
    // Keeps a reference to the car from before the hit, so that its removal shows as the reference
    // turning false.
    platform::Ref<platform::Object> car = u.obj("Car");
    // The unit has to be in the spawner's list first, or its absence after the hit would prove
    // nothing.
    u.join_crowd();
    u.part("Door").DamagePart(40, nullptr, false);
    EXPECT_TRUE(u.module().moduleIsDestroyed);
    EXPECT_TRUE(u.module().removeAllPartsCalled);
    for (const char* p : {"Door", "Bonnet", "Body"})
    {
        SCOPED_TRACE(p);
        EXPECT_TRUE(u.part(p).destroyed);
        EXPECT_FALSE(u.in_list(u.part(p)));
    }
    EXPECT_FALSE(u.health("Bonnet").is_dead()) << "torn off alive";
    EXPECT_FALSE(u.in_crowd()) << "the unit reported its end to the spawner";
    EXPECT_TRUE(u.record().moduleIsDestroyed);
    EXPECT_EQ(u.bar_text(), "-10");
    EXPECT_TRUE(SlowMotionManager::instance->slowMotion) << "an upper body asks for slow motion";
    u.w.step();
    EXPECT_FALSE(car) << "the car's object is removed at the end of the frame";
    EXPECT_NE(u.obj("Door"), nullptr) << "broken parts live on for their own 2 seconds";
    // The bonnet was torn off with health left, so an unchanged value after this hit comes from
    // its unit being gone, not from the part being dead.
    float bonnet = u.health("Bonnet").currentHealth;
    u.part("Bonnet").DamagePart(10, nullptr, false);
    EXPECT_FLOAT_EQ(u.health("Bonnet").currentHealth, bonnet) << "debris of a removed unit";
    EXPECT_TRUE(u.w.world.faults().empty()) << u.w.world.faults().front().text;
    u.w.step(200); // slow motion stretches the 2 seconds
    EXPECT_EQ(u.obj("Door"), nullptr);
}

TEST(DestructionModule, DestroyedModuleIgnoresDamageAndASecondTearApart)
{
    Unit u(unit({part("Door", 30), part("Body", 100, "CarUpperBody")}, "Body"));
    u.module().RemoveAllParts();
    EXPECT_TRUE(u.module().moduleIsDestroyed);
    u.join_crowd(); // back in a wave: a second report would take it out again
    // Clears only the destroyed flag, while the record that the parts were already removed stays.
    // The next call must set the flag again without repeating the tear-apart or the report to the
    // spawner.
    u.module().moduleIsDestroyed = false;
    u.module().RemoveAllParts();
    EXPECT_TRUE(u.module().moduleIsDestroyed);
    EXPECT_TRUE(u.in_crowd()) << "the second call only sets the flag";
    float before = u.health("Body").currentHealth;
    // Goes straight to the module instead of through a part, so the module itself has to turn the
    // damage away. Both Body's health and the bar's text must stay as they were.
    u.module().UpdateModuleHealth(50, nullptr);
    EXPECT_FLOAT_EQ(u.health("Body").currentHealth, before);
    EXPECT_EQ(u.bar_text(), "100");
}

TEST(DMPartDamageHandler, HitsOfZeroOnDeadPartsAndOnThePlayersCar)
{
    struct Case
    {
        const char* what;
        const char* side;
        int damage;
        bool kill_first;
        float health_after;
        bool clip;
        bool flash;
    };
    // A hit of zero on an enemy still plays the clip and flashes. The player's car loses health
    // and plays the clip but does not flash. A dead part shows no reaction at all.
    const Case cases[] = {
        {"enemy door", "Enemy", 10, false, 40, true, true},
        {"zero on an enemy", "Enemy", 0, false, 50, true, true},
        {"player's car", "Player", 10, false, 40, true, false},
        {"dead part", "Enemy", 10, true, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Unit u(unit({part("Door", 50), part("Body", 500, "CarUpperBody")}, "Body", c.side));
        DMPartDamageHandler& door = u.part("Door");
        HealthHandler& h = u.health("Door");
        if (c.kill_first)
        {
            // Changes the health directly and not through DamagePart, so the door is dead yet
            // still attached and nothing has been passed on to Body.
            h.UpdateHealth(-50); // dead without breaking off
            h.currentHealth = 0;
        }
        platform::Animation& clip = *u.obj("Door")->get_component<platform::Animation>();
        auto* renderer = u.obj("Door")->get_component<platform::MeshRenderer>();
        // Read after the optional kill, so the comparison below covers only what DamagePart itself
        // passes on: the full damage from a living part, nothing from a dead one.
        float body_before = u.health("Body").currentHealth;
        door.DamagePart(c.damage, nullptr, false);
        EXPECT_FLOAT_EQ(h.currentHealth, c.health_after);
        EXPECT_FLOAT_EQ(u.health("Body").currentHealth,
                        body_before - (c.kill_first ? 0 : c.damage));
        EXPECT_EQ(clip.is_playing("PartDamageAnimation"), c.clip);
        EXPECT_EQ(door.isFlashing, c.flash);
        // The flash swaps the renderer's material for the module's flash material, so comparing
        // the two shows whether the flash is really visible and not just flagged.
        EXPECT_EQ(renderer->shared_material() == u.module().flashMaterial, c.flash);
        EXPECT_FALSE(u.part("Body").isFlashing) << "forwarded damage does not flash";
        // Three frames are enough for the flash at its default speed to end, after which the door
        // must have its own material back in every case.
        u.w.step(3);
        EXPECT_FALSE(door.isFlashing);
        EXPECT_EQ(renderer->shared_material(), door.defaultMaterial);
    }
}

TEST(DMPartDamageHandler, OverlappingFlashesEndWithTheOwnMaterials)
{
    // Without a list the flash goes to slot 0. With MaterialNumList set to [1] only slot 1 may
    // change.
    for (const char* slots : {"", R"(, "MaterialNumList": [1])"})
    {
        SCOPED_TRACE(slots);
        Unit u(
            unit({part("Door", 500, "Common", slots), part("Body", 500, "CarUpperBody")}, "Body"));
        DMPartDamageHandler& door = u.part("Door");
        auto* renderer = u.obj("Door")->get_component<platform::MeshRenderer>();
        // A copy taken before any hit, so the final comparison does not depend on what the handler
        // stores later.
        const std::vector<platform::MaterialPtr> own = door.defaultMaterialList;
        door.flashSpeed = 0.5f; // a flash of 0.1 s: several frames
        door.DamagePart(1, nullptr, false);
        u.w.step(2);
        // The second hit lands while the flash material is still on the renderer. If the handler
        // took the current materials as its own at this point, the part would stay in flash
        // colours for good.
        door.DamagePart(1, nullptr, false);
        EXPECT_TRUE(door.isFlashing);
        // An empty string starts with its terminating zero, so this is 0 for the case without a
        // list and 1 for the other.
        int flashed_slot = *slots ? 1 : 0;
        EXPECT_EQ(renderer->shared_materials()[flashed_slot], u.module().flashMaterial);
        if (*slots)
        {
            EXPECT_EQ(renderer->shared_materials()[0], own[0]) << "an unlisted slot keeps its own";
        }
        // Twenty frames outlast both flashes, so the end of the first and the end of the second
        // have both had their effect by now.
        u.w.step(20);
        EXPECT_FALSE(door.isFlashing);
        EXPECT_TRUE(std::ranges::equal(renderer->shared_materials(), own));
    }
}

TEST(DMPartDamageHandler, BombPushOnlyWhenTheHitBreaksThePartOff)
{
    // The part's own blast moves it along z and the bomb's push along x, so the velocity after
    // breaking off shows separately which of the two was applied.
    const std::string blast = R"(, "blastVariables": {"velocity": [0, 0, 3], "torque": [0, 0, 0]})";
    Unit u(unit({part("Door", 30, "Common", blast), part("Body", 500, "CarUpperBody")}, "Body"));
    DMPartDamageHandler& door = u.part("Door");
    // The door keeps 30 - 10 = 20 health. The push must be dropped at once, or it would be added
    // when a later hit breaks the part off.
    door.DamagePart(10, vec3(8, 0, 0)); // leaves it alive
    EXPECT_EQ(door.explosionForce, vec3(0));
    EXPECT_FALSE(door.partRb) << "no push while the part stays on";
    // Takes the door from 20 to -5. It should leave with its own 3 along z and nothing along x.
    door.DamagePart(25, vec3(0, 0, 0)); // a projectile-like hit with no push kills it
    u.w.step(2);
    ASSERT_TRUE(door.partRb);
    EXPECT_NEAR(door.partRb->velocity().x, 0, 1e-4f) << "the earlier push is not kept";
    EXPECT_NEAR(door.partRb->velocity().z, 3, 1e-4f);

    Unit v(unit({part("Door", 30, "Common", blast), part("Body", 500, "CarUpperBody")}, "Body"));
    DMPartDamageHandler& door2 = v.part("Door");
    // A single hit of 40 against 30 health breaks the door off, so this time the push counts: 8
    // along x from the bomb together with 3 along z from the part's own blast.
    door2.DamagePart(40, vec3(8, 0, 0));
    EXPECT_EQ(door2.explosionForce, vec3(0)) << "set back after the hit";
    v.w.step(2);
    ASSERT_TRUE(door2.partRb);
    EXPECT_NEAR(door2.partRb->velocity().x, 8, 1e-4f) << "the push breaking it off is added";
    EXPECT_NEAR(door2.partRb->velocity().z, 3, 1e-4f);
}

TEST(DMPartDamageHandler, ShotOffRightFrontTyre)
{
    // Parts list: element 4 is the car body that takes the extra spin.
    // The effects follow their wheels: both sit under one rig whose first child holds the wheels.
    const std::string wheels = R"(
        {"name": "Rig", "children": [{"name": "Wheels", "children": [
            {"name": "WheelFL", "children": [)" +
                               part("TyreFL", 500, "CarTire") + R"(]},
            {"name": "WheelFR", "children": [)" +
                               part("TyreFR", 20, "CarForntRightTire") + R"(]}]},
        {"name": "Effects", "children": [
            {"name": "SmokeFL", "id": "smokeFL", "components": [{"type": "TirePaticlePositionHandler"}]},
            {"name": "SmokeFR", "id": "smokeFR", "components": [{"type": "TirePaticlePositionHandler"}]},
            {"name": "SparksFL", "id": "sparksFL", "active": false},
            {"name": "SparksFR", "id": "sparksFR", "active": false}]}]},)";
    // The order of this list matters: Body must stay fifth, at index 4, because the extra spin
    // goes to the part at that index. The two tyres are nested in the wheel rig and are named
    // separately so that they join the module's list as well. Smoke and sparks are given in the
    // order left, right.
    std::string scene = unit({part("Door", 30), part("Bonnet", 30), part("Driver", 30),
                              part("Bar", 30), part("Body", 500, "CarUpperBody")},
                             "Body", "Enemy", wheels, {"TyreFL", "TyreFR"},
                             R"(, {"type": "CarModuleHandler", "tireParticleSystems": [
                "#smokeFL/TirePaticlePositionHandler", "#smokeFR/TirePaticlePositionHandler"],
                "tireSpakleParticles": ["#sparksFL", "#sparksFR"]})");
    Unit u(scene);
    // Five listed parts and two tyres. A wrong count means the scene did not load as meant, and
    // the checks below would say nothing about tyres.
    ASSERT_EQ(u.module().dMPartDamageHandlers.size(), 7u) << u.w.all_errors();
    platform::Ref<platform::Object> tyre = u.obj("TyreFR");
    // 25 against 20 health shoots the tyre off, while Body, with 500, survives the forwarded
    // damage, so the unit lives on and only the right wheel's effects change.
    u.part("TyreFR").DamagePart(25, nullptr, false);
    auto& smoke = *u.obj("SmokeFR")->get_component<TirePaticlePositionHandler>();
    EXPECT_TRUE(smoke.particleStopped);
    EXPECT_FALSE(u.obj("SmokeFL")->get_component<TirePaticlePositionHandler>()->particleStopped);
    EXPECT_TRUE(u.obj("Effects")->find_child("SparksFR")->active_self()) << "the rim throws sparks";
    // The extra motion is stored on Body while it is still attached.
    EXPECT_EQ(u.part("Body").additionalVelocity, vec3(-0.1f, 0, 0));
    EXPECT_EQ(u.part("Body").additionalTorque, vec3(-80, 20, 0));
    EXPECT_FALSE(u.module().moduleIsDestroyed);
    u.w.step();
    EXPECT_FALSE(tyre) << "a shot-off tyre vanishes at once";

    // Torn apart with the tyre alive: it flies like any loose part, no sparks.
    u.module().RemoveAllParts();
    // The left tyre was never hit. Being torn off alive must mark it destroyed without starting
    // its sparks, unlike the tyre that was shot off.
    EXPECT_TRUE(u.part("TyreFL").destroyed);
    EXPECT_FALSE(u.obj("Effects")->find_child("SparksFL")->active_self());
    u.w.step();
    EXPECT_NE(u.obj("TyreFL"), nullptr) << "a tyre torn off alive flies for its 2 seconds";
}

TEST(DMPartDamageHandler, HeadHitKillsTheDriverWhoBecomesARagdoll)
{
    Unit u(unit({character("Driver", 75), part("Body", 500, "CarUpperBody")}, "Body"));
    // Limb 0 is the head. The hit is given as 10 but costs the driver all 75 health, and Body
    // loses the same 75, from 500 to 425, not the nominal 10.
    u.part("Driver").CharacterBodyDamage(0, 10, false);
    EXPECT_FLOAT_EQ(u.health("Driver").currentHealth, 0);
    EXPECT_EQ(u.part("Driver").lastDamagedBodyPart, 0);
    EXPECT_EQ(u.obj("Driver")->parent(), nullptr) << "the driver leaves the car";
    // A limb that is no longer kinematic is moved by physics, which is what turns the driver into
    // a ragdoll.
    EXPECT_FALSE(
        u.obj("Driver")->find_child("Torso")->get_component<platform::Rigidbody>()->isKinematic);
    EXPECT_TRUE(SlowMotionManager::instance->slowMotion);
    EXPECT_FLOAT_EQ(u.health("Body").currentHealth, 425);
}

TEST(DMPartDamageHandler, IceHitsFeedTheFreeze)
{
    Unit u(unit({part("Door", 75), part("Body", 500, "CarUpperBody")}, "Body"));
    // The last argument marks the hit as ice. The 7 points of damage also count towards the
    // freeze, whose target is 7 / 500 = 0.014; measured against the door's own 75 it would be
    // about 0.093.
    u.part("Door").DamagePart(7, nullptr, true);
    auto& ice = *u.obj("Car")->get_component<IceEffectHandler>();
    EXPECT_FLOAT_EQ(ice.currentEffectHealth, 7);
    EXPECT_FLOAT_EQ(ice.tempTarget, 7.0f / 500) << "against the module-health part's start health";
}

TEST(HealthHandler, DeadStaysDead)
{
    HeadlessWorld w;
    HealthHandler& h = *w.world.create_object("Thing").add_component<HealthHandler>();
    w.step();
    // Running total from 100: 60 is alive, exactly 0 is already dead, and 10 and 1010 stay dead.
    // Healing still changes the number but never the state.
    constexpr std::pair<int, HealthHandler::HealthStat> steps[] = {
        {-40, HealthHandler::HealthStat::Alive},
        {-60, HealthHandler::HealthStat::Dead},
        {10, HealthHandler::HealthStat::Dead},
        {1000, HealthHandler::HealthStat::Dead}};
    float expect = 100;
    for (auto [count, stat] : steps)
    {
        SCOPED_TRACE(count);
        h.UpdateHealth(count);
        expect += static_cast<float>(count);
        EXPECT_FLOAT_EQ(h.currentHealth, expect);
        EXPECT_EQ(h.healthStat, stat);
    }
}

TEST(DestructionModule, ThePlayersCarEndsTheRunOnceAndStopsTheGun)
{
    int game_overs = 0;
    // Counts the game-over message by its exact text, since a repeated ending would leave the game
    // state the same and show up only as a second line in the log.
    platform::set_log_recorder(
        [&](platform::LogLevel, std::string_view text) { game_overs += text == "Gameover...."; });
    // Body is a Common part here, so it is the canDestroyWholeModule flag that lets its death end
    // the car.
    std::string scene =
        unit({part("Door", 30), part("Body", 100, "Common", R"(, "canDestroyWholeModule": true)")},
             "Body", "Player", "", {}, R"(, {"type": "PlayerWeaponController"})");
    // Replacing zero characters inserts the GameManager object in front of the SlowMotion one. The
    // search text must match the fixture's spelling exactly, because a failed find gives a
    // position that makes replace throw.
    scene.replace(scene.find("{\"name\": \"SlowMotion\""), 0,
                  R"({"name": "Game", "components": [{"type": "GameManager"}]}, )");
    Unit u(scene, "dm");
    auto& gun = *u.obj("Car")->get_component<PlayerWeaponController>();
    ASSERT_EQ(GameManager::instance->gameState, GameManager::GameState::Running);
    // Brings the door to exactly 0 and Body to 70. The door breaks off, but the run goes on and
    // the gun may still fire.
    u.part("Door").DamagePart(30, nullptr, false);
    EXPECT_TRUE(u.part("Door").destroyed);
    EXPECT_TRUE(gun.canFire) << "a part death that does not end the car";
    EXPECT_EQ(game_overs, 0);
    // Takes Body from 70 to -10, which ends the car, the run and the player's fire.
    u.part("Body").DamagePart(80, nullptr, false);
    EXPECT_EQ(GameManager::instance->gameState, GameManager::GameState::GameOver);
    EXPECT_FALSE(gun.canFire);
    // Repeats both ways of taking the car apart after its end. The count must stay at 1, so
    // neither may announce the game over again.
    u.module().RemovePart(u.part("Body"));
    u.module().RemoveAllParts();
    EXPECT_EQ(game_overs, 1);
    // The recorder refers to the local counter, so it is taken out before that counter goes out of
    // scope.
    platform::set_log_recorder({});
}

TEST(HealthBarRefs, ACanvasThatFacesTheCameraIsLeftToTheLayout)
{
    // Only a bar whose canvas does not turn by itself is turned to the camera's position.
    for (const bool faces : {true, false})
    {
        SCOPED_TRACE(faces);
        HeadlessWorld w;
        ASSERT_TRUE(w.load_text(std::string(R"({"objects": [
            {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 2, -10]},
             "components": [{"type": "Camera"}]},
            {"name": "Bar", "components": [{"type": "Canvas", "renderMode": "WorldSpace",
                "faceCamera": )") +
                                (faces ? "true" : "false") + R"(},
                {"type": "HealthBarRefs", "canvas": "#bar"}], "id": "bar"}]})"))
            << w.all_errors();
        // The bar is turned, if at all, during a frame, so one step has to pass before its
        // rotation is read.
        w.step();
        const platform::quat turned = w.world.find("Bar")->transform().rotation();
        // The bar starts unrotated and the camera sits above its level, so turning towards it must
        // change the rotation. Equality with the identity is therefore expected only when the
        // canvas faces the camera by itself.
        EXPECT_EQ(turned == platform::quat(1, 0, 0, 0), faces);
    }
}

// The car and bike crowds, the bike's drive, the wheels and tyre effects on small scenes, and the
// shipped roster: every template loads, is torn apart by hits on its module-health part and pays
// its coins, and every normal car's side attack ends at any frame rate.
#include "damage/car_parts_damage_handler.h"
#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "damage/health_bar_refs.h"
#include "damage/health_handler.h"
#include "enemies/bike_crowd_handler.h"
#include "enemies/bike_enemy_module_handler.h"
#include "enemies/car_animation_movement.h"
#include "enemies/car_crowd_handler.h"
#include "enemies/car_module_handler.h"
#include "enemies/car_movement.h"
#include "enemies/enemy_crowd_handler.h"
#include "enemies/enemy_module_handler.h"
#include "enemies/parallax_handler.h"
#include "enemies/tire_paticle_position_handler.h"
#include "enemies/unit_coin_drop.h"
#include "enemies/view_health_bars.h"
#include "headless_world.h"
#include "platform/anim/animation.h"
#include "platform/core/format.h"
#include "platform/core/services.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics.h"
#include "platform/render/particles_system.h"
#include "platform/ui/graphic.h"
#include "player/camera_movement.h"
#include "player/player_weapon_controller.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

using namespace game;
using platform::vec3;

namespace
{
// `n` point objects "<prefix>0".. at x = 10 i, z; the one at `bash` is named "BashPoint".
std::string points(const std::string& prefix, int n, float z, int bash, std::string& entries)
{
    // Every object text appended to `entries` ends in a comma, so the caller must put another
    // object after it. The return value is a JSON list of references by id: `points("CS", 3, -40,
    // -1, entries)` gives `["#CS0", "#CS1", "#CS2"]`. The point at `bash` changes its name but
    // keeps its id, so references to it still resolve; -1 matches no index and leaves every point
    // its plain name.
    std::string refs;
    for (int i = 0; i < n; ++i)
    {
        const std::string id = prefix + std::to_string(i);
        entries += R"({"name": ")" + (i == bash ? std::string("BashPoint") : id) + R"(", "id": ")" +
                   id + R"(", "transform": {"position": [)" + std::to_string(i * 10) + ", 0, " +
                   std::to_string(z) + "]}},";
        refs += (refs.empty() ? "\"#" : ", \"#") + id + "\"";
    }
    return "[" + refs + "]";
}

// A car template (its movement of `car_type`) or a bike template with two tyre effects, inactive
// in the scene; its module health is the child "Body".
std::string vehicle(const std::string& id, bool bike, const std::string& car_type = "Normal")
{
    // The components that differ between the two kinds. References have the form `#id/Type`, so
    // each id built here has to match the one the object gets below. The hub and the record above
    // it refer to each other both ways. Both branches end in a comma, because the
    // DestructionModuleHandler follows in the same list.
    const std::string hub =
        bike ? R"({"type": "EnemyModuleHandler", "enemyModule": "Bike", "bikeModuleHandler": "#)" +
                   id + R"(/BikeEnemyModuleHandler"},
               {"type": "BikeEnemyModuleHandler", "enemyModuleHandler": "#)" +
                   id + R"(/EnemyModuleHandler", "tireParticleSystems": ["#)" + id +
                   R"(S0/TirePaticlePositionHandler", "#)" + id +
                   R"(S1/TirePaticlePositionHandler"]},)"
             : R"({"type": "EnemyModuleHandler", "carModuleHandler": "#)" + id +
                   R"(/CarModuleHandler"},
               {"type": "CarModuleHandler", "enemyModuleHandler": "#)" +
                   id + R"(/EnemyModuleHandler", "carAnimationMovement": "#)" + id +
                   R"(/CarAnimationMovement"},
               {"type": "CarAnimationMovement", "bashTimerDifficulty": [3], "carType": ")" +
                   car_type + R"("},)";
    // The wheels stand at z 1 and -1 and the effects at 0.5 and -1.5, so each effect lies half a
    // unit behind the wheel of the same number; the tyre test expects that -0.5 as its offset. A
    // bike's hub refers to S0 and S1 by id, so renaming them breaks its `tireParticleSystems`
    // list.
    return R"({"name": ")" + id + R"(", "id": ")" + id + R"(", "active": false, "components": [)" +
           hub + R"(
        {"type": "DestructionModuleHandler", "moduleHealthHandler": "#)" +
           id + R"(Body/DMPartDamageHandler"}],
      "children": [
        {"name": "Frame", "children": [
          {"name": "Wheels", "children": [{"name": "W0", "transform": {"position": [0, 0, 1]}},
                                          {"name": "W1", "transform": {"position": [0, 0, -1]}}]},
          {"name": "Effects", "children": [
            {"name": "S0", "id": ")" +
           id + R"(S0", "transform": {"position": [0, 0, 0.5]}, "components": [
              {"type": "TirePaticlePositionHandler"}, {"type": "ParticleSystem"}]},
            {"name": "S1", "id": ")" +
           id + R"(S1", "transform": {"position": [0, 0, -1.5]}, "components": [
              {"type": "TirePaticlePositionHandler"}, {"type": "ParticleSystem"}]}]}]},
        {"name": "Body", "id": ")" +
           id + R"(Body", "components": [{"type": "HealthHandler", "startHealth": 100},
            {"type": "DMPartDamageHandler", "healthHandler": "#)" +
           id + R"(Body/HealthHandler"}]}]})";
}

// A scene with a spawner (one side and one back pattern), a player's weapon controller, the
// camera, and a car crowd and a bike crowd of three points each.
std::string crowd_scene(const std::string& car_type = "Normal", int bike_view = 1)
{
    // Each `points` call adds its objects to this string as a side effect, so all eight calls have
    // to run before the return expression reads it. The prefixes must differ, since they become
    // the ids that the lists refer to.
    std::string entries;
    const std::string side_s = points("SS", 3, -30, -1, entries),
                      side_t = points("ST", 3, 0, -1, entries);
    const std::string back_s = points("BS", 6, -30, -1, entries),
                      back_t = points("BT", 6, 0, -1, entries);
    // The cars' first target is the one point named "BashPoint"; a test that reads this name back
    // knows the car was given point 0. Cars start at z -40 and are sent to z 5.
    const std::string car_s = points("CS", 3, -40, -1, entries),
                      car_t = points("CT", 3, 5, 0, entries);
    const std::string bike_s = points("KS", 3, -40, -1, entries),
                      bike_t = points("KT", 3, 5, -1, entries);
    // `entries` ends in a comma, which is why the "Waves" object comes straight after it. Both
    // crowds are children of "Waves" and are found by the names "Cars" and "Bikes". A `bike_view`
    // of 1 makes the bikes a back-view crowd and 0 a side-view one, which decides whether they run
    // in.
    return R"({"objects": [
        {"name": "Game", "components": [{"type": "GameManager"}]},
        {"name": "Xp", "components": [{"type": "XpManager", "xpCountByLevel": [1000000]}]},
        {"name": "V0", "id": "v0"}, {"name": "V1", "id": "v1"},
        {"name": "Cam", "components": [{"type": "CameraMovement", "cameraRefs": ["#v0", "#v1"]}]},
        {"name": "Player", "components": [{"type": "PlayerWeaponController"}]},
        )" +
           vehicle("Car", false, car_type) + ", " + vehicle("Bike", true) + ", " + entries + R"(
        {"name": "Waves", "components": [{"type": "EnemyCrowdHandler", "enemyList": ["#Car"],
            "viewViseWavePositionPatterns": [
              {"Name": "Side", "wavePatternModuleDatas": [{"startPosPoints": )" +
           side_s + R"(, "targetPosPoints": )" + side_t + R"(}]},
              {"Name": "Back", "wavePatternModuleDatas": [{"startPosPoints": )" +
           back_s + R"(, "targetPosPoints": )" + back_t + R"(}]}],
            "waveDatas": [{"enemyTypes": ["PoliceCarEasy"]}]}],
         "children": [
          {"name": "Cars", "components": [{"type": "CarCrowdHandler", "enemyCarObj": "#Car",
             "startPosPoints": )" +
           car_s + R"(, "targetPosPoints": )" + car_t + R"(}]},
          {"name": "Bikes", "components": [{"type": "BikeCrowdHandler", "enemyCarObj": "#Bike",
             "viewType": )" +
           std::to_string(bike_view) + R"(, "startPosPoints": )" + bike_s +
           R"(, "targetPosPoints": )" + bike_t + R"(}]}]}]})";
}

// Owns the world of one crowd test and gives short access to its parts. The accessors dereference
// what they find without a check, so the scene has to come from `crowd_scene` or hold the same
// object names.
struct Crowds
{
    HeadlessWorld w;
    explicit Crowds(const std::string& scene)
    {
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor. A failed load is reported with its errors and the test body still runs.
        EXPECT_TRUE(w.load_text(scene)) << w.all_errors();
        w.step();
    }
    CarCrowdHandler& cars() { return *w.world.find("Cars")->get_component<CarCrowdHandler>(); }
    BikeCrowdHandler& bikes() { return *w.world.find("Bikes")->get_component<BikeCrowdHandler>(); }
    PlayerWeaponController& player() { return *PlayerWeaponController::instance; }
    // Turns seconds into frames at 60 a second. Adding 0.5 before the cast rounds to the nearest
    // frame: 2.9 gives 174 and 0.2 gives 12, even if the float product falls just under the whole
    // number.
    void seconds(float s) { w.step(static_cast<int>(s * 60 + 0.5f)); }
    static CarAnimationMovement& drive(CarModuleHandler& car) { return *car.carAnimationMovement; }
    // Gives the object's name and not its id, so point CT0 reads as "BashPoint". An empty
    // reference gives "none", which fails a comparison with a readable text where a dereference
    // would end the run.
    static std::string target(const platform::Ref<platform::Object>& point)
    {
        return point ? point->name : "none";
    }
};
} // namespace

TEST(CarCrowdHandler, MakesFollowsAttacksAndClosesUp)
{
    Crowds c(crowd_scene());
    CarCrowdHandler& crowd = c.cars();
    // No frame runs between this call and the checks below, so they see what the call itself set
    // up: car i still on its start point, car 2 for example at (20, 0, -40), with its target
    // already chosen.
    crowd.InstantiateCars(3);
    ASSERT_EQ(crowd.enemyCarModuleHandlers.size(), 3u);
    EXPECT_EQ(crowd.moduleEnemyCount, 3);
    for (int i = 0; i < 3; ++i)
    {
        CarModuleHandler& car = *crowd.enemyCarModuleHandlers[static_cast<size_t>(i)];
        EXPECT_EQ(car.carCrowdHandler.get(), &crowd);
        EXPECT_EQ(car.transform().position(), vec3(10.0f * static_cast<float>(i), 0, -40));
        EXPECT_EQ(Crowds::target(Crowds::drive(car).targetPositionPoint),
                  i == 0 ? "BashPoint" : "CT" + std::to_string(i));
        // The delay grows by a second for each place in the row: 0.5, 1.5, 2.5. It belongs to the
        // place and not to the car, so the second car gets 0.5 when it moves up.
        EXPECT_FLOAT_EQ(Crowds::drive(car).delayPatternTime, 0.5f + static_cast<float>(i));
        EXPECT_EQ(Crowds::drive(car).onAttackPoint, i == 0) << "only the first car attacks";
    }
    // Copied out of the vector, because a removal shifts its entries and slot 0 then holds another
    // car.
    platform::Ref<CarModuleHandler> first = crowd.enemyCarModuleHandlers[0];
    // 174 frames here and 12 more below put the two checks at 2.9 s and 3.1 s, on either side of
    // the three-second wait.
    c.seconds(2.9f);
    EXPECT_FALSE(c.player().currentEnemyModule) << "a new crowd is the player's after 3 s";
    c.seconds(0.2f);
    EXPECT_EQ(c.player().currentEnemyModule.get(), first->enemyModuleHandler.get());

    // Car 0 goes: car 1 takes point 0 and attacks, and is the player's enemy at once.
    platform::Ref<CarModuleHandler> second = crowd.enemyCarModuleHandlers[1];
    platform::Ref<CarModuleHandler> third = crowd.enemyCarModuleHandlers[2];
    crowd.RemoveCarFromCrowd(first);
    ASSERT_EQ(crowd.enemyCarModuleHandlers.size(), 2u);
    EXPECT_EQ(Crowds::target(Crowds::drive(*second).targetPositionPoint), "BashPoint");
    EXPECT_FLOAT_EQ(Crowds::drive(*second).delayPatternTime, 0.5f);
    EXPECT_TRUE(Crowds::drive(*second).onAttackPoint);
    EXPECT_EQ(Crowds::target(Crowds::drive(*third).targetPositionPoint), "CT1");
    EXPECT_FALSE(Crowds::drive(*third).onAttackPoint);
    // The player's new enemy is checked after one more frame, while the points and delays above
    // are right as soon as the removal returns.
    c.w.step();
    EXPECT_EQ(c.player().currentEnemyModule.get(), second->enemyModuleHandler.get());

    // A car not in the crowd changes nothing; the last one clears the player's enemy and asks
    // for the next wave.
    crowd.RemoveCarFromCrowd(first);
    EXPECT_EQ(crowd.enemyCarModuleHandlers.size(), 2u);
    // Read while two cars are still in the crowd. The two removals together may raise it by one,
    // so taking out the second car must not ask for a wave; the removal that empties the crowd
    // does.
    const int wave = EnemyCrowdHandler::instance->waveNumber;
    crowd.RemoveCarFromCrowd(second);
    crowd.RemoveCarFromCrowd(third);
    EXPECT_TRUE(crowd.enemyCarModuleHandlers.empty());
    EXPECT_FALSE(c.player().currentEnemyModule);
    EXPECT_EQ(EnemyCrowdHandler::instance->waveNumber, wave + 1);
}

// Covers the exception to the rule that the car on point 0 attacks: with this car type the flag
// stays false for that car as well as for the one behind it.
TEST(CarCrowdHandler, AnOpenJeepOnTheFirstPointNeverAttacks)
{
    Crowds c(crowd_scene("OpenJeep"));
    c.cars().InstantiateCars(2);
    for (const auto& car : c.cars().enemyCarModuleHandlers)
        EXPECT_FALSE(Crowds::drive(*car).onAttackPoint);
}

TEST(CarCrowdHandler, MoreCarsThanPointsMakesWhatThePointsAllowAndSaysSoOnce)
{
    Crowds c(crowd_scene());
    // Three start points and three targets allow three cars, so two of the five are dropped and
    // the call still makes the rest.
    c.cars().InstantiateCars(5);
    EXPECT_EQ(c.cars().enemyCarModuleHandlers.size(), 3u);
    // A second request beyond the points, so that a count of one below shows the report belongs to
    // the crowd and is not made again for each call.
    c.cars().InstantiateCars(4);
    int reports = 0;
    // Adds 0 or 1 per fault. It looks for a piece of the text, so the rest of the wording can
    // change without breaking the test.
    for (const platform::Fault& f : c.w.world.faults())
        reports += f.text.find("asked for") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

// The first car decides whether there is an answer. With range 10, cars at 12 and 3 give nothing
// although the second is near enough; 3 and 12 give 3; 8 and 4 give 4, because a nearer car
// replaces the first once that one is in range.
TEST(CarCrowdHandler, RangeQueryStartsFromTheFirstCar)
{
    struct Case
    {
        float first, second; // distances from the origin along x
        float expected;      // x of the answer, 0 for none
    };
    for (const Case& k : {Case{12, 3, 0}, Case{3, 12, 3}, Case{8, 4, 4}})
    {
        // A new world for each case, so cars made for one case are not in the crowd of the next.
        Crowds c(crowd_scene());
        c.cars().InstantiateCars(2);
        c.cars().enemyCarModuleHandlers[0]->transform().set_position({k.first, 0, 0});
        c.cars().enemyCarModuleHandlers[1]->transform().set_position({k.second, 0, 0});
        EXPECT_EQ(c.cars().GetCarEnemyInRangePos(vec3(0), 10).x, k.expected)
            << k.first << "/" << k.second;
    }
}

// The counterpart of the car crowd test. Cars move up a point when one leaves; bikes do not, so
// after the first is removed the other two still hold KT1 and KT2, now at indices 0 and 1.
TEST(BikeCrowdHandler, BackViewBikesFollowAtOnceAndKeepTheirPoints)
{
    Crowds c(crowd_scene("Normal", 1));
    BikeCrowdHandler& crowd = c.bikes();
    crowd.InstantiateBikes(3);
    ASSERT_EQ(crowd.enemyBikeModuleHandlers.size(), 3u);
    for (const auto& bike : crowd.enemyBikeModuleHandlers)
    {
        EXPECT_FALSE(bike->stopAtStart) << "no run-in for a back-view crowd";
        EXPECT_EQ(bike->bikeCrowdHandler.get(), &crowd);
    }
    // Kept as references of their own, since the removal below changes what each index of the
    // vector means.
    platform::Ref<BikeEnemyModuleHandler> first = crowd.enemyBikeModuleHandlers[0];
    platform::Ref<BikeEnemyModuleHandler> second = crowd.enemyBikeModuleHandlers[1];
    crowd.RemoveCarFromCrowd(first);
    c.w.step();
    EXPECT_EQ(c.player().currentEnemyModule.get(), second->enemyModuleHandler.get());
    EXPECT_EQ(Crowds::target(second->targetPositionPoint), "KT1") << "bikes keep their points";
    EXPECT_EQ(Crowds::target(crowd.enemyBikeModuleHandlers[1]->targetPositionPoint), "KT2");
    // The two bikes left start and end at x = 10 and x = 20, so neither can be within 0.5 of the
    // origin. The zero vector is the answer for no bike in range.
    EXPECT_EQ(c.bikes().GetBikeEnemyInRangePos(vec3(0), 0.5f), vec3(0));
}

TEST(BikeEnemyModuleHandler, RunsInSwitchingItsTyresThenFollowsAndSettlesItsFrame)
{
    // View 0 is the side view, the one in which the bikes run in before they follow their points.
    Crowds c(crowd_scene("Normal", 0));
    platform::Object* parallax = &c.w.world.create_object("Parallax");
    parallax->add_component<ParallaxHandler>();
    c.bikes().InstantiateBikes(1);
    BikeEnemyModuleHandler& bike = *c.bikes().enemyBikeModuleHandlers[0];
    EXPECT_TRUE(bike.stopAtStart) << "a side-view crowd's bikes run in";
    platform::ParticleSystem& smoke =
        *bike.tireParticleSystems[0]->get_component<platform::ParticleSystem>();
    c.w.step(3);
    EXPECT_FALSE(smoke.is_playing()) << "tyre effects are off for the run-in";
    EXPECT_FALSE(bike.canSetCrowdPosition);
    // Taken after the first three frames, so the speed is measured as a difference and the start
    // position does not matter.
    const float z0 = bike.transform().position().z;
    // 60 frames at 15 units a second. One frame covers 0.25, so the tolerance of 0.5 allows two
    // frames either way.
    c.seconds(1);
    EXPECT_NEAR(bike.transform().position().z - z0, 15, 0.5f) << "15 units a second";
    // 72 more frames, which makes 135 since the bike was made, or 2.25 s. By then the run-in has
    // to be over and the bike free to take its place in the crowd.
    c.seconds(1.2f);
    EXPECT_TRUE(bike.canSetCrowdPosition);
    EXPECT_TRUE(smoke.is_playing()) << "and on again when it ends";
    // The bike's target is KT0 at z 5. From z -10, for example, the gap is 15 and one frame moves
    // it 0.75, to -9.25; the step shrinks as the gap closes.
    const vec3 before = bike.transform().position();
    c.w.step();
    EXPECT_NEAR(bike.transform().position().z, before.z + 0.05f * (5 - before.z), 1e-3f)
        << "then a twentieth of the way to its point a frame";

    // A knock on the frame eases back a hundredth of the way each physics step.
    bike.bikeFrameTransform->transform().set_local_position({0, 1, 0});
    // This frame has to hold exactly one physics step: 1 less a hundredth is 0.99, while two steps
    // would give 0.9801, well outside the tolerance.
    c.w.world.frame(0.02);
    EXPECT_NEAR(bike.bikeFrameTransform->transform().local_position().y, 0.99f, 1e-5f);
}

// Follows one effect through three states: bound to its wheel, switched off but still following,
// and detached for removal once the wheel is destroyed.
TEST(TirePaticlePositionHandler, FollowsItsWheelAndStopsOnceWhenTheWheelIsGone)
{
    Crowds c(crowd_scene("Normal", 1));
    c.bikes().InstantiateBikes(1);
    BikeEnemyModuleHandler& bike = *c.bikes().enemyBikeModuleHandlers[0];
    c.w.step();
    // The second effect stands at z -1.5 and its wheel W1 at z -1, which gives the offset of -0.5
    // checked below. The frame before this has let the effect find its wheel.
    TirePaticlePositionHandler& effect = *bike.tireParticleSystems[1];
    platform::Object& wheel = *effect.targetTransform;
    EXPECT_EQ(wheel.name, "W1");
    EXPECT_EQ(effect.startOffset, vec3(0, 0, -0.5f));
    effect.ToggleParticle(false);
    // Moves the wheel sideways within the bike. The check reads the wheel's position again after
    // the step, because the bike drives on during that frame and carries the wheel with it.
    wheel.transform().set_position(wheel.transform().position() + vec3(2, 0, 0));
    c.w.step();
    EXPECT_EQ(effect.transform().position(), wheel.transform().position() + vec3(0, 0, -0.5f))
        << "a switched-off effect still follows";

    // A `Ref` to the effect's object turns false when the object is destroyed, so it can still be
    // asked at the end of the test. `effect` is a plain reference and must not be used after the
    // wait below.
    platform::Ref<platform::Object> kept = &effect.object();
    c.w.world.destroy(wheel);
    c.w.step(2);
    EXPECT_TRUE(effect.particleStopped);
    EXPECT_EQ(kept->parent(), nullptr) << "cut loose where it was";
    effect.StopTireParticle(); // the tyre's damage asks again
    // 66 frames, a little over the second that the stopped effect stays in the scene.
    c.seconds(1.1f);
    EXPECT_FALSE(kept) << "removed a second after it stopped, once";
}

TEST(CarMovement, WheelMeshesSitOnTheWheelPosesAndRollWithTheRoad)
{
    // A car with one wheel and no ground under it. The scene needs a ParallaxHandler because its
    // `speedMultiplier` is what the last steps change.
    HeadlessWorld w;
    ASSERT_TRUE(w.load_text(R"({"objects": [
        {"name": "Parallax", "components": [{"type": "ParallaxHandler"}]},
        {"name": "Car", "components": [{"type": "CarMovement",
            "wheelColliders": {"FRWheelCollider": "#col/WheelCollider"},
            "wheelMeshes": {"FRWheelMesh": "#tyre/MeshRenderer"},
            "tuning": {"road_speed": 24, "roll_clip_speed": 12}}],
         "children": [
           {"name": "Collider", "id": "col", "transform": {"position": [1, 0.4, 1]},
            "components": [{"type": "WheelCollider", "center": [0, 0.3, 0], "suspensionDistance": 0.3}]},
           {"name": "Wheel", "components": [{"type": "Animation", "clips": [{"name": "Roll",
              "wrapMode": "Loop", "curves": [{"property": "localEulerAngles.x", "path": "Tyre",
              "keys": [[0, 0], [1, 360]]}]}]}],
            "children": [{"name": "Tyre", "id": "tyre", "components": [{"type": "MeshRenderer"}]}]}]}]})"))
        << w.all_errors();
    w.step();
    platform::Object& tyre = *w.world.find("Tyre");
    // The wheel's rest height is the collider's 0.4 plus its centre's 0.3 less the suspension
    // travel of 0.3, which is 0.4. With nothing to touch, the suspension is fully extended.
    EXPECT_NEAR(glm::distance(tyre.transform().position(), vec3(1, 0.4f, 1)), 0, 1e-4f)
        << "hanging free, the wheel rests at full suspension travel";
    platform::Animation& roll = *w.world.find("Wheel")->get_component<platform::Animation>();
    // The clip is slowed or sped up to match the road: road speed times the multiplier over the
    // clip's own speed. That is 24 / 12 = 2 here, 1 with a multiplier of 0.5 and 0 when the world
    // stands still.
    EXPECT_FLOAT_EQ(roll.speed, 2) << "road speed 24 over the clip's 12";
    ParallaxHandler::instance->speedMultiplier = 0.5f;
    w.step();
    EXPECT_FLOAT_EQ(roll.speed, 1);
    ParallaxHandler::instance->speedMultiplier = 0;
    w.step();
    EXPECT_FLOAT_EQ(roll.speed, 0) << "the wheels stop with the world";
}

// [SECTION] The shipped roster
namespace
{
// Prefab names as the scene text uses them. Four of the Roster tests loop over this list, so a
// name added here goes through each of them; the camera-ray test keeps a shorter list of its own.
const char* const kRoster[] = {"enemy_car",  "enemy_car_medium", "enemy_bike", "enemy_bike_medium",
                               "enemy_atv",  "enemy_atv_medium", "enemy_van",  "enemy_van_medium",
                               "enemy_jeep", "enemy_jeep_medium"};

// One shipped unit in a small scene built from the real assets. The member order matters: `world`
// is constructed with `services`, so `services` has to come first and is destroyed after it.
struct Shipped
{
    platform::Services services;
    platform::World world{services};
    platform::AssetLibrary assets{GW_SOURCE_DIR "/assets"};
    platform::Object* unit = nullptr;
    explicit Shipped(const std::string& prefab)
    {
        // The project's layers are loaded into the services before the scene is built, so the
        // layer names are known by the time the unit exists.
        std::string layer_error;
        EXPECT_TRUE(platform::load_project_layers(GW_SOURCE_DIR "/assets/project.json",
                                                  services.layers(), layer_error))
            << layer_error;
        std::vector<std::string> errors;
        // The ParticleManager refers to an inactive coin prefab that the coins are cloned from.
        // "Point" at the origin is a target for the attack test, the two camera references give
        // the views that the health-bar test switches between, and the unit starts at z -30.
        EXPECT_TRUE(assets.build_scene_text(
            world,
            R"({"objects": [
            {"name": "SlowMotion", "components": [{"type": "SlowMotionManager"}]},
            {"name": "Effects", "components": [{"type": "ParticleManager", "coin": "#coin"}]},
            {"prefab": "coin", "id": "coin", "active": false},
            {"name": "Point", "transform": {"position": [0, 0, 0]}},
            {"name": "Side", "id": "side"}, {"name": "Back", "id": "back"},
            {"name": "Camera", "components": [
              {"type": "CameraMovement", "cameraRefs": ["#side", "#back"]}]},
            {"prefab": ")" +
                prefab + R"(", "name": "Unit", "transform": {"position": [0, 0, -30]}}]})",
            "road.json", errors))
            << (errors.empty() ? "" : errors[0]);
        unit = world.find("Unit");
    }
    int coins() const
    {
        // Counts objects at the top level of the scene with exactly this name, so the coin
        // template is left out, and so would be a coin with a parent.
        int n = 0;
        for (const platform::Object* r : world.roots())
            n += r->name == "Coin(Clone)";
        return n;
    }
};
} // namespace

TEST(Roster, EveryTemplateIsTornApartByItsModuleHealthAndPaysItsCoins)
{
    for (const char* prefab : kRoster)
    {
        SCOPED_TRACE(prefab);
        Shipped s(prefab);
        ASSERT_TRUE(s.unit);
        auto* record = s.unit->get_component<EnemyModuleHandler>();
        auto* module = s.unit->get_component<DestructionModuleHandler>();
        ASSERT_TRUE(record && module && module->moduleHealthHandler);
        // Read from the unit's own record and not from the prefab's name; it decides whether one
        // coin or two are expected.
        const bool medium = record->difficulty == EnemyModuleHandler::Difficulty::Medium;
        // A few frames to let the unit's components start before the first hit.
        for (int i = 0; i < 5; ++i)
            s.world.frame(1.0 / 60);
        DMPartDamageHandler& body = *module->moduleHealthHandler;
        const auto* drop = body.get_component<UnitCoinDrop>();
        ASSERT_TRUE(drop) << "the module-health part pays the coins";
        EXPECT_EQ(drop->tuning.coin_count, medium ? 2 : 1);
        platform::Ref<platform::Object> root = s.unit;
        // `root` is tested first because it turns false when the unit is destroyed, and `module`
        // belongs to that unit and could not be read then. Hits of 25, one a frame, go on until
        // the module is gone, so the loop works for any start health.
        while (root && !module->moduleIsDestroyed)
        {
            body.DamagePart(25, nullptr, false);
            s.world.frame(1.0 / 60);
        }
        // These flags are read before the next frame runs, because that frame destroys the unit
        // and its components with it. Bikes have no car hub, so the check on the hub is skipped
        // for them.
        EXPECT_TRUE(record->moduleIsDestroyed);
        if (CarModuleHandler* car = record->carModuleHandler.get())
        {
            EXPECT_TRUE(car->moduleIsDestroyed) << "the hub follows its module";
        }
        // The unit is removed in the frame after its module is destroyed, and the coins are
        // counted once it is gone.
        s.world.frame(1.0 / 60);
        EXPECT_FALSE(root) << "torn apart";
        EXPECT_EQ(s.coins(), medium ? 2 : 1);
    }
}

TEST(Roster, EveryNormalCarsSideAttackEndsAtAnyFrameRate)
{
    for (const char* prefab : kRoster)
        for (double fps : {30.0, 60.0, 120.0})
        {
            SCOPED_TRACE(std::string(prefab) + " at " + std::to_string(static_cast<int>(fps)));
            Shipped s(prefab);
            // Bikes have no CarAnimationMovement and some cars have another type; both are passed
            // over, so what follows holds for Normal cars.
            auto* m = s.unit->get_component<CarAnimationMovement>();
            if (!m || m->carType != CarAnimationMovement::CarType::Normal)
                continue;
            // There is no crowd in this scene, so the test does by hand what a crowd does for its
            // first car: gives it a target point and lets it attack.
            m->RepositionCar(s.world.find("Point"), 0);
            m->onAttackPoint = true;
            int frames = 0;
            // Ten seconds in frames: 300, 600 and 1200 at the three rates. It is a bound on the
            // waiting, so an attack that does not start or end fails the test and does not hang
            // it.
            const int limit = static_cast<int>(10 * fps);
            while (!m->isSCA && frames++ < limit)
                s.world.frame(1 / fps);
            ASSERT_TRUE(m->isSCA) << "the first attack comes";
            // The count starts again, so the attack has ten seconds of its own to end, however
            // long it took to begin.
            frames = 0;
            while (m->isSCA && frames++ < limit)
                s.world.frame(1 / fps);
            EXPECT_FALSE(m->isSCA) << "and ends within ten seconds";
        }
}

// A hit flashes a part by squashing it for a moment; the clip's keys are the part's own size, so
// a bonnet or a door that was hit once must come back to that size, not to the unit scale (a
// stretched bonnet stands in front of the headlights and takes every shot meant for them).
TEST(Roster, EveryPartComesBackToItsOwnSizeAfterAHitFlash)
{
    for (const char* prefab : kRoster)
    {
        SCOPED_TRACE(prefab);
        Shipped s(prefab);
        ASSERT_TRUE(s.unit);
        // The sizes are read after one frame, so they are the ones the parts have in play.
        s.world.frame(1.0 / 60);
        std::vector<DMPartDamageHandler*> parts;
        s.unit->get_components_in_children(parts);
        std::vector<std::pair<DMPartDamageHandler*, vec3>> flashed;
        // Parts without a damage animation do not flash and are left out. The scale is stored next
        // to the part before any hit.
        for (DMPartDamageHandler* p : parts)
            if (p->partDamageAnimation)
                flashed.emplace_back(p, p->transform().local_scale());
        // Without this a unit with no flashing part would pass with nothing compared.
        ASSERT_FALSE(flashed.empty());
        for (auto& [part, size] : flashed)
            part->DamagePart(1, nullptr, false);
        // Half a second, enough for the flash to be over before the sizes are compared.
        for (int i = 0; i < 30; ++i)
            s.world.frame(1.0 / 60);
        for (auto& [part, size] : flashed)
        {
            const vec3 now = part->transform().local_scale();
            EXPECT_NEAR(now.y, size.y, 1e-4f) << part->object().name;
            EXPECT_NEAR(now.x, size.x, 1e-4f) << part->object().name;
        }
    }
}

// A unit carries a bar per camera view, each placed for its camera: only the bar of the view on
// screen shows, and every bar shows the one health.
TEST(Roster, EachViewShowsItsOwnHealthBarAndAllShowTheSameHealth)
{
    for (const char* prefab : kRoster)
    {
        SCOPED_TRACE(prefab);
        Shipped s(prefab);
        auto* views = s.unit->get_component<ViewHealthBars>();
        auto* module = s.unit->get_component<DestructionModuleHandler>();
        ASSERT_TRUE(views && module && module->moduleHealthHandler);
        ASSERT_EQ(views->allViewHealthBars.size(), 2u);
        // The index of a bar is the index of its camera view: 0 for the side and 1 for the back.
        std::vector<HealthBarRefs*> bars;
        for (const auto& o : views->allViewHealthBars)
            bars.push_back(o->get_component<HealthBarRefs>());
        ASSERT_TRUE(bars[0] && bars[1]);
        // Checks both bars at once: the one of `view` is active and the other is not, yet both
        // carry the same text and the same fill. The hidden bar has to be kept up to date, or it
        // would show an old health when its view comes back. A fill below 1 shows that the hits
        // reached the image.
        auto check = [&](int view, float health) {
            SCOPED_TRACE("view " + std::to_string(view));
            for (int i = 0; i < 2; ++i)
            {
                EXPECT_EQ(bars[i]->object().active_self(), i == view);
                EXPECT_EQ(bars[i]->healthCountText->text, platform::format_general(health));
            }
            EXPECT_FLOAT_EQ(bars[0]->sliderImage->fill_amount(),
                            bars[1]->sliderImage->fill_amount());
            EXPECT_LT(bars[0]->sliderImage->fill_amount(), 1.0f);
        };
        s.world.frame(1.0 / 60);
        DMPartDamageHandler& body = *module->moduleHealthHandler;
        // Start health differs between templates, so the expected numbers are relative to it: from
        // 100, for example, the bars read 95 after the first hit and 90 after the second.
        const float start = body.healthHandler->startHealth;
        body.DamagePart(5, nullptr, false);
        s.world.frame(1.0 / 60);
        check(0, start - 5);
        // With a delay of 0 the bar changes in the frame that follows. The hit comes before that
        // frame, so the back bar has to appear with the new health.
        CameraMovement::instance->ChangeCameraAngle(1, 0);
        body.DamagePart(5, nullptr, false);
        s.world.frame(1.0 / 60);
        check(1, start - 10);
        CameraMovement::instance->ChangeCameraAngle(0, 0.5f); // the back bar stays until then
        // The delay of 0.5 s is 30 frames. After 20 the back bar must still show; after the next
        // 20 the side bar has taken its place. The health is the same in both checks, as no hit
        // falls between them.
        for (int i = 0; i < 20; ++i)
            s.world.frame(1.0 / 60);
        check(1, start - 10);
        for (int i = 0; i < 20; ++i)
            s.world.frame(1.0 / 60);
        check(0, start - 10);
    }
}

namespace
{
nlohmann::json asset_json(const std::string& file)
{
    std::ifstream in(std::string(GW_SOURCE_DIR "/assets/") + file);
    // The last two arguments make the parser throw on bad text and skip comments in the asset
    // files. A missing or broken file therefore fails the test with an exception and does not give
    // an empty value.
    return nlohmann::json::parse(in, nullptr, true, true);
}

// Takes a JSON array of at least three numbers.
vec3 json_vec(const nlohmann::json& j)
{
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The world position of the run scene's camera of each view, and the target points where the
// units of that view's waves stand.
struct ViewStands
{
    // "side" or "back". The ids in both asset files start with this word, so it serves as a search
    // key as well as a label.
    std::string view;
    vec3 camera;
    std::vector<vec3> stands;
    // The pieces of a car that face this camera: its front corners from the side of the road,
    // its tail from behind.
    bool faces(CarPartsDamageHandler::CarBodyParts part) const
    {
        using P = CarPartsDamageHandler::CarBodyParts;
        // The conditional binds more loosely than `||`, so the whole "or" belongs to the second
        // branch: headlights for the side view, the car's back and the exhaust pipe for the other.
        return view == "side" ? part == P::HeadLight : part == P::CarBack || part == P::ExPipe;
    }
};

std::vector<ViewStands> view_stands()
{
    // Both views are set up empty and filled by the two loops below: the camera from the object
    // with id "sideView" or "backView", the stands from the children of the waves prefab.
    std::vector<ViewStands> out{{"side", {}, {}}, {"back", {}, {}}};
    const nlohmann::json scene = asset_json("scenes/run.json");
    const nlohmann::json waves = asset_json("prefabs/enemy_waves.json");
    for (const auto& o : scene["objects"])
        for (ViewStands& v : out)
            if (o.value("id", "") == v.view + "View")
                v.camera = json_vec(o["transform"]["position"]);
    for (const auto& o : waves["children"])
        for (ViewStands& v : out)
        {
            const std::string id = o.value("id", "");
            // `rfind` from position 0 tests that the id starts with the view's name. The letters
            // are then looked for after that name: a "t" marks a target point and an "s" a start
            // point. The search has to skip the name, because the "s" of "side" would otherwise
            // reject every side stand.
            if (id.rfind(v.view, 0) == 0 && id.find('t', v.view.size()) != std::string::npos &&
                id.find('s', v.view.size()) == std::string::npos)
                v.stands.push_back(json_vec(o["transform"]["position"]));
        }
    return out;
}
} // namespace

// A player aims at a piece through the camera: from each view's camera, a shot along the ray
// through the centre of a piece that faces it meets that piece before anything else of its car.
// The piece on the camera's side must be open to the shot from every stand of the view; one on
// the far side may hide behind a tall cab from some stands, but not from all of them.
TEST(Roster, EveryPieceFacingTheCameraIsTheFirstThingAShotThroughItMeets)
{
    // The stands are read once from the assets, so a wave point moved there is tested at its new
    // place.
    const std::vector<ViewStands> views = view_stands();
    for (const char* prefab : {"enemy_car", "enemy_van", "enemy_jeep"})
        for (const ViewStands& v : views)
        {
            SCOPED_TRACE(std::string(prefab) + " in the " + v.view + " view");
            // Stops here if no id matched, since the loops below would otherwise have nothing to
            // test.
            ASSERT_FALSE(v.stands.empty());
            std::map<std::string, int> open; // piece -> stands it was open from
            for (const vec3 stand : v.stands)
            {
                SCOPED_TRACE("at x " + std::to_string(stand.x) + ", z " + std::to_string(stand.z));
                Shipped s(prefab); // it loads the project's layers
                const platform::LayerSettings& layers = s.services.layers();
                // The ray uses the layers that a player's bullet collides with, so what a bullet
                // passes through does not block it either.
                const uint32_t shots = layers.collision_mask(layers.layer_of("PlayerBullet"));
                // The move is followed by a frame before the ray is cast, so the colliders are
                // tested at the stand and not where the unit was loaded.
                s.unit->transform().set_position(stand);
                s.world.frame(1.0 / 60);
                std::vector<CarPartsDamageHandler*> pieces;
                s.unit->get_components_in_children(pieces);
                for (CarPartsDamageHandler* piece : pieces)
                {
                    if (!v.faces(piece->partType))
                        continue;
                    const platform::Object& o = piece->object();
                    const vec3 centre = piece->transform().position();
                    // The direction has length 1, so 200 is the reach of the ray in world units.
                    // It aims at the position of the piece's transform.
                    auto hit = s.world.subsystem<platform::Physics>().raycast(
                        v.camera, glm::normalize(centre - v.camera), 200, shots);
                    // The collider has to sit on the piece's own object; a hit on another part, or
                    // no hit, counts as not first.
                    const bool first = hit && &hit->collider->object() == &o;
                    // The entry is made even when `first` is false and 0 is added. A piece hidden
                    // from every stand therefore stays in the map with 0 and is caught by the last
                    // loop.
                    open[o.name] += first;
                    // The product is positive when the piece and the camera lie on the same side
                    // of the stand in x. With the camera 3 to the left, a piece 0.8 to the right
                    // gives -2.4 and is on the far side. A piece or a camera exactly in line gives
                    // 0 and counts as near.
                    const bool near_side = (centre.x - stand.x) * (v.camera.x - stand.x) >= 0;
                    EXPECT_TRUE(first || !near_side)
                        << o.name << " is behind " << (hit ? hit->collider->object().name : "");
                }
            }
            // An empty map means that no piece of this car faces the view, and the loop below
            // would then check nothing.
            EXPECT_FALSE(open.empty()) << "no piece faces the camera";
            for (const auto& [piece, stands] : open)
                EXPECT_GT(stands, 0) << piece << " is hidden from every stand";
        }
}

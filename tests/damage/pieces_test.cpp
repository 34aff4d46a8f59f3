// Self-contained car and bike pieces and loose accessories: their own health, the fixed launch of
// each kind, the push at every step, tyres and riders, and the end of every flight.
#include "character_fixture.h"
#include "damage/accessories_handler.h"
#include "damage/bike_parts_damage_handler.h"
#include "damage/car_parts_damage_handler.h"
#include "damage/health_handler.h"
#include "enemies/car_module_handler.h"
#include "enemies/tire_paticle_position_handler.h"
#include "flow/slow_motion_manager.h"
#include "headless_world.h"
#include "platform/anim/animation.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

#include <gtest/gtest.h>

using namespace game;
using platform::vec3;

namespace
{
std::string damage_clip(const std::string& name)
{
    return R"(, "partDamageAnimation": "#)" + name + R"(/Animation"}, {"type": "Animation",
        "playAutomatically": false, "clips": [{"name": "PartDamageAnimation", "wrapMode": "Once",
        "curves": [{"property": "localScale.y", "keys": [[0, 1], [0.1, 0.9]]}]}]})";
}

// Builds one car piece whose health is a field of the handler itself. The name is also used as the
// id, because damage_clip refers to the piece by "#name"; two pieces in one scene must not share a
// name.
std::string car_piece(const std::string& name, const std::string& kind, int health,
                      vec3 at = {0, 1, 0})
{
    return R"({"name": ")" + name + R"(", "id": ")" + name + R"(", "tag": "CarParts",
        "transform": {"position": [)" +
           std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) +
           R"(]}, "components": [{"type": "BoxCollider"},
        {"type": "CarPartsDamageHandler", "partType": ")" +
           kind + R"(", "health": )" + std::to_string(health) + damage_clip(name) + "]}";
}

// A car with two wheels (each a wheel object holding its tyre piece), their tyre effects in the
// same order, and the pieces given.
std::string car(const std::string& pieces, bool destroyed = false)
{
    // The order in this text matters: Tyre1 sits in the second wheel, and its smoke and sparks are
    // the second entries of their lists. `pieces` is pasted straight after the Sparks1 entry, so
    // it must be empty or begin with a comma. The sparks start inactive so that a test can see
    // them being switched on.
    return R"({"objects": [
        {"name": "SlowMotion", "components": [{"type": "SlowMotionManager"}]},
        {"name": "Car", "components": [{"type": "CarModuleHandler", "moduleIsDestroyed": )" +
           std::string(destroyed ? "true" : "false") + R"(,
            "tireParticleSystems": ["#smoke0/TirePaticlePositionHandler", "#smoke1/TirePaticlePositionHandler"],
            "tireSpakleParticles": ["#sparks0", "#sparks1"]},
            {"type": "Rigidbody", "isKinematic": true}],
         "children": [
            {"name": "Wheels", "children": [{"name": "Wheel0", "children": [)" +
           car_piece("Tyre0", "Tire", 20) + R"(]},
            {"name": "Wheel1", "children": [)" +
           car_piece("Tyre1", "Tire", 20) + R"(]}]},
            {"name": "Effects", "children": [
            {"name": "Smoke0", "id": "smoke0", "components": [{"type": "TirePaticlePositionHandler"}]},
            {"name": "Smoke1", "id": "smoke1", "components": [{"type": "TirePaticlePositionHandler"}]}]},
            {"name": "Sparks0", "id": "sparks0", "active": false},
            {"name": "Sparks1", "id": "sparks1", "active": false})" +
           pieces + "]}]}";
}

struct World
{
    HeadlessWorld w;
    explicit World(const std::string& scene)
    {
        // Fatal gtest assertions cannot be used in a constructor, so a failed load is reported
        // here but does not stop the test. The step that follows lets the components start before
        // a test touches them.
        EXPECT_TRUE(w.load_text(scene)) << w.all_errors();
        w.step();
    }
    platform::Object* obj(const char* name) const { return w.world.find(name); }
    // Both lookups are dereferenced unchecked: the object must exist and hold a T. The reference
    // is good only while the object lives, so tests that outlast a piece keep a Ref to it as well.
    template <class T> T& get(const char* name) const { return *obj(name)->get_component<T>(); }
    // Steps until `seconds` of game time have passed.
    void run(float seconds) { w.step(static_cast<int>(seconds / w.dt + 0.5)); }
};

// Compares axis by axis, so a failure names the component that is off.
void expect_near(vec3 a, vec3 b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(CarPartsDamageHandler, DoorsTakeThreeHitsThenLaunchToTheirSideAndAreGoneTwoSecondsLater)
{
    // The two launches mirror each other in x alone; y and z are the same for both sides.
    constexpr std::pair<const char*, vec3> doors[] = {{"LDoor", {5, 2, 3}}, {"RDoor", {-5, 2, 3}}};
    for (auto [kind, launch] : doors)
    {
        SCOPED_TRACE(kind);
        World c(car(", " + car_piece("Door", kind, 30, {4, 1, 0})));
        auto& door = c.get<CarPartsDamageHandler>("Door");
        auto& clip = c.get<platform::Animation>("Door");
        // The Ref turns false once the object is gone, which is how the end of the flight is seen.
        // The references above must not be used after that point.
        platform::Ref<platform::Object> gone = c.obj("Door");
        for (int hit = 1; hit <= 3; ++hit)
        {
            // Health goes 30, 20, 10, 0, so the third hit is the one that breaks the door off. The
            // 0.3 s between hits outlasts the 0.1 s clip, so finding it playing again shows that
            // each hit restarts it.
            door.DamagePart(10);
            EXPECT_TRUE(clip.is_playing("PartDamageAnimation")) << "hit " << hit;
            EXPECT_EQ(door.destroyed, hit == 3);
            if (hit < 3)
                c.run(0.3f);
        }
        EXPECT_EQ(c.obj("Door")->parent(), nullptr) << "it leaves the car";
        ASSERT_TRUE(door.partRb);
        // Read before any further step, so this is the bare launch velocity, with no gravity or
        // later push mixed in.
        expect_near(door.partRb->velocity(), launch);
        c.w.step(6);
        EXPECT_GT(door.partRb->velocity().z, launch.z) << "pushed forward at every step";
        // Health is already 0 here; a hit that still counted would take it to -100.
        door.DamagePart(100);
        EXPECT_EQ(door.health, 0) << "hits after breaking off are ignored";
        // The six steps above count towards the 2 s. With a step of 0.02 s, for example, 0.12 +
        // 1.8 = 1.92 s finds the door still there, and 0.15 s more makes 2.07 s and finds it gone.
        c.run(1.8f);
        EXPECT_TRUE(gone);
        c.run(0.15f);
        EXPECT_FALSE(gone) << "gone 2 s of game time after breaking off";
    }
}

TEST(CarPartsDamageHandler, ShotOffTyreStopsItsSmokeAndSparksOnlyOnALivingCar)
{
    for (bool destroyed : {false, true})
    {
        SCOPED_TRACE(destroyed);
        World c(car("", destroyed));
        platform::Ref<platform::Object> tyre = c.obj("Tyre1");
        // A hit of 25 on a health of 20 shows that overshooting zero breaks the tyre just as an
        // exact hit does.
        c.get<CarPartsDamageHandler>("Tyre1").DamagePart(25);
        // The smoke stops whether or not the car is destroyed, and just for the wheel that lost
        // its tyre; the state of the car decides about the sparks alone.
        EXPECT_TRUE(c.get<TirePaticlePositionHandler>("Smoke1").particleStopped);
        EXPECT_FALSE(c.get<TirePaticlePositionHandler>("Smoke0").particleStopped);
        EXPECT_EQ(c.obj("Car")->find_child("Sparks1")->active_self(), !destroyed);
        // The tyre's removal is checked after a step, while the effects above have already changed
        // within the DamagePart call.
        c.w.step();
        EXPECT_FALSE(tyre) << "a shot-off tyre vanishes at once";
    }
}

TEST(CarPartsDamageHandler, UpperBodyLaunchesAndStartsSlowMotion)
{
    World c(car(", " + car_piece("Body", "UpperBody", 10) + ", " + car_piece("Bar", "BullBar", 5)));
    // The bar has to break first: slow motion is shared state, and once the body has started it
    // the next check could no longer show that a bull bar leaves the game speed alone.
    c.get<CarPartsDamageHandler>("Bar").DamagePart(5);
    EXPECT_FALSE(SlowMotionManager::instance->slowMotion);
    expect_near(c.get<CarPartsDamageHandler>("Bar").partRb->velocity(), {5, 5, -10});
    c.get<CarPartsDamageHandler>("Body").DamagePart(10);
    expect_near(c.get<CarPartsDamageHandler>("Body").partRb->velocity(), {0, 3, 2});
    EXPECT_TRUE(SlowMotionManager::instance->slowMotion);
}

namespace
{
// Unlike a car piece, a bike piece keeps its health in a HealthHandler beside the damage handler.
// It has no id, since nothing in the scene refers to it by one.
std::string bike_piece(const std::string& name, const std::string& kind, float health)
{
    return R"({"name": ")" + name + R"(", "tag": "BikeParts", "components": [
        {"type": "HealthHandler", "startHealth": )" +
           std::to_string(health) + R"(}, {"type": "BoxCollider"},
        {"type": "BikePartsDamageHandler", "partType": ")" +
           kind + R"("}, {"type": "Animation", "playAutomatically": false}]})";
}

std::string bike(const std::string& rider_health = "30")
{
    // The tyres are direct children of Wheels here, without a wheel object around each. Front is
    // child 0 and Back child 1, matching the order of the smoke and rim lists. The rims start
    // inactive so that a test can see the right one appear.
    return R"({"objects": [
        {"name": "SlowMotion", "components": [{"type": "SlowMotionManager"}]},
        {"name": "Bike", "components": [{"type": "BikeEnemyModuleHandler",
            "tireParticleSystems": ["#smoke0/TirePaticlePositionHandler", "#smoke1/TirePaticlePositionHandler"],
            "destroyedTire": ["#rim0", "#rim1"]}],
         "children": [{"name": "Wheels", "children": [)" +
           bike_piece("Front", "Tire", 10) + ", " + bike_piece("Back", "Tire", 10) + R"(]}, )" +
           bike_piece("Pipe", "ExPipe", 10) + R"(,
            {"name": "Effects", "children": [
            {"name": "Smoke0", "id": "smoke0", "components": [{"type": "TirePaticlePositionHandler"}]},
            {"name": "Smoke1", "id": "smoke1", "components": [{"type": "TirePaticlePositionHandler"}]}]},
            {"name": "Rim0", "id": "rim0", "active": false},
            {"name": "Rim1", "id": "rim1", "active": false},
            {"name": "Seat", "transform": {"position": [0, 3, 0]}, "children": [)" +
           fixture::character("Rider", std::stof(rider_health), "", "Head", 0,
                              R"({"type": "BikePartsDamageHandler", "partType": "Character"})") +
           "]}]}]}";
}
} // namespace

TEST(BikePartsDamageHandler, ARiderPieceAtZeroFallsOffPushedUpThenDriftsAndSpins)
{
    World b(bike());
    auto& rider = b.get<BikePartsDamageHandler>("Rider");
    // Limb 1 is the torso, and 30 is exactly the rider's health, so this covers reaching zero
    // without a head hit.
    rider.CharacterBodyDamage(1, 30);
    EXPECT_TRUE(rider.destroyed);
    EXPECT_EQ(b.obj("Rider")->parent(), nullptr);
    EXPECT_FALSE(SlowMotionManager::instance->slowMotion) << "only a head hit slows the game";
    auto& torso = b.get<platform::Rigidbody>("Torso");
    EXPECT_FALSE(torso.isKinematic);
    b.w.step();
    EXPECT_NEAR(torso.velocity().y, 1, 0.05f) << "pushed up one frame later";
    // Taken after the upward push, so the comparison below measures just what the following three
    // steps add.
    const float z = torso.velocity().z;
    b.w.step(3);
    EXPECT_GT(torso.velocity().z, z + 0.4f) << "0.5 forward at every step";
    EXPECT_GT(glm::length(torso.angular_velocity()), 1.0f) << "and it spins";
}

TEST(BikePartsDamageHandler, AHeadHitTakes500PushesTheHeadAndSlowsTheGame)
{
    World b(bike("600"));
    auto& rider = b.get<BikePartsDamageHandler>("Rider");
    // The 5 passed in is replaced by 500 for limb 0, the head: 600 - 500 leaves 100, where 600 - 5
    // would leave 595. The second hit then takes more than is left.
    rider.CharacterBodyDamage(0, 5);
    EXPECT_FLOAT_EQ(b.get<HealthHandler>("Rider").currentHealth, 100);
    EXPECT_FALSE(rider.destroyed) << "600 survives a head hit of 500";
    rider.CharacterBodyDamage(0, 5);
    EXPECT_TRUE(rider.destroyed);
    EXPECT_TRUE(SlowMotionManager::instance->slowMotion);
    b.w.step();
    // The head gets its own sideways push while the torso gets the usual upward one, so both
    // pushes must arrive in the same step.
    EXPECT_NEAR(b.get<platform::Rigidbody>("Head").velocity().x, 10, 1e-3f);
    EXPECT_NEAR(b.get<platform::Rigidbody>("Torso").velocity().y, 1, 0.05f);
}

TEST(BikePartsDamageHandler, ShotOffTyreShowsItsRimAndOtherPiecesFly)
{
    World b(bike());
    platform::Ref<platform::Object> back = b.obj("Back");
    b.get<BikePartsDamageHandler>("Back").DamagePart(10);
    EXPECT_TRUE(b.obj("Bike")->find_child("Rim1")->active_self());
    EXPECT_FALSE(b.obj("Bike")->find_child("Rim0")->active_self());
    EXPECT_TRUE(b.get<TirePaticlePositionHandler>("Smoke1").particleStopped);
    auto& pipe = b.get<BikePartsDamageHandler>("Pipe");
    // The pipe has 10 health: 4 leaves 6 and it holds, then 6 brings it to exactly 0 and it flies.
    pipe.DamagePart(4);
    EXPECT_FALSE(pipe.destroyed);
    pipe.DamagePart(6);
    expect_near(pipe.partRb->velocity(), {0, 2, 1});
    b.w.step();
    EXPECT_FALSE(back) << "a shot-off tyre vanishes at once";
}

TEST(AccessoriesHandler, FliesOffAtOnceAndIsPushedAtEveryStepUntilItsTimeIsUp)
{
    // No hit is made in this test. The handler is enabled from the start, so the single step in
    // World's constructor is enough to launch the hat off its head.
    World a(
        R"({"objects": [{"name": "Head", "components": [{"type": "Rigidbody", "isKinematic": true}],
        "children": [{"name": "Hat", "components": [
            {"type": "AccessoriesHandler", "blastVariables": {"velocity": [0, 4, -3]},
             "afterBlastForceVariables": {"velocity": [0, 0, 0.1]}},
            {"type": "TimedRemoval", "tuning": {"lifetime": 1}}]}]}]})");
    platform::Ref<platform::Object> hat = a.obj("Hat");
    EXPECT_EQ(hat->parent(), nullptr) << "detached";
    // This body belongs to the hat, so it must not be read once the lifetime of 1 s has run out.
    auto& body = *hat->get_component<AccessoriesHandler>()->partRb;
    EXPECT_NEAR(body.velocity().z, -3, 1e-3f) << "pushed at the end of its first frame";
    a.w.step(3);
    // The bound is more than one push of 0.1 away from -3, so a single push would not pass.
    EXPECT_GT(body.velocity().z, -3 + 0.1f) << "then at every step";
    a.run(1.0f);
    EXPECT_FALSE(hat) << "its flight ends with the TimedRemoval";
}

TEST(CarPartsDamageHandler, AFallenPassengersBoxStopsNoMoreShots)
{
    // The van's own passenger: a shot at his seat hits the box until he falls out, then nothing.
    HeadlessWorld w;
    // The scene names a prefab, so it is built through an asset library over the game's own assets
    // and not from inline text alone.
    platform::AssetLibrary assets{GW_SOURCE_DIR "/assets"};
    std::vector<std::string> errors;
    ASSERT_TRUE(assets.build_scene_text(w.world, R"({"objects": [
        {"name": "SlowMotion", "components": [{"type": "SlowMotionManager"}]},
        {"prefab": "character_passenger"}]})",
                                        "passenger.json", errors))
        << (errors.empty() ? "" : errors[0]);
    w.step();
    platform::Object* passenger = w.world.find("Passenger");
    ASSERT_TRUE(passenger);
    auto shot_hits_box = [&] {
        // The ray starts at z = 5 and runs 10 units towards negative z, so it covers z from 5 to
        // -5. Just a collider on the passenger object itself counts; hitting one of its children
        // or nothing at all gives false.
        auto hit = w.world.subsystem<platform::Physics>().raycast({0, 0.45f, 5}, {0, 0, -1}, 10,
                                                                  platform::kAllLayers);
        return hit && &hit->collider->object() == passenger;
    };
    // Shows that the ray does meet the box beforehand; otherwise the last check would pass even
    // with a badly aimed ray.
    EXPECT_TRUE(shot_hits_box());
    passenger->get_component<CarPartsDamageHandler>()->DamagePart(30);
    w.step();
    EXPECT_FALSE(shot_hits_box());
}

// Drivers and riders: limb hits by body part, helmets that wear down and fly off, the hand-over to
// physics with its pushes, and the templates the loader refuses.
#include "character_fixture.h"
#include "damage/accessories_handler.h"
#include "damage/ragdoll_handler.h"
#include "damage/ragdoll_parts_collision.h"
#include "flow/slow_motion_manager.h"
#include "platform/anim/animator.h"
#include "platform/physics/rigidbody.h"
#include "unit_fixture.h"

#include <gtest/gtest.h>

using namespace game;
using namespace fixture;
using platform::vec3;

namespace
{
// Searches below the named character, not the whole world, so a limb name may repeat in another
// character. The character, the limb and its component must all exist.
RagdollPartsCollision& limb(Unit& u, const char* character, const char* name)
{
    return *u.obj(character)->find_child(name)->get_component<RagdollPartsCollision>();
}

// True when the character has left its parent and both head and torso have been handed to physics.
// A false result proves just that one of these does not hold, so a test that needs a particular
// one must check it directly.
bool limp(Unit& u, const char* character)
{
    platform::Object* c = u.obj(character);
    return c->parent() == nullptr &&
           !c->find_child("Head")->get_component<platform::Rigidbody>()->isKinematic &&
           !c->find_child("Torso")->get_component<platform::Rigidbody>()->isKinematic;
}

// Rider and helmet have separate health. The unit's health part is Body with 500, so these tests
// can kill the rider without using up the unit.
std::string rider(float health, float helmet)
{
    return unit({character("Rider", health, "BikeCharacter", "Head", helmet),
                 part("Body", 500, "BikeUppreBody")},
                "Body");
}
} // namespace

TEST(RagdollPartsCollision, AHeadHitKillsOutrightAndTheDriverGoesLimp)
{
    Unit u(unit({character("Driver", 80), part("Body", 500, "CarUpperBody")}, "Body"));
    EXPECT_FALSE(limp(u, "Driver"));
    // Checked on its own because limp() would also be false for a driver who is merely still
    // attached.
    EXPECT_TRUE(
        u.obj("Driver")->find_child("Torso")->get_component<platform::Rigidbody>()->isKinematic)
        << "held still while alive";
    // The 5 is raised to whatever the driver has left: he goes from 80 to 0, and the unit loses
    // the same 80, from 500 to 420.
    limb(u, "Driver", "Head").Damage(5, false, false);
    EXPECT_FLOAT_EQ(u.health("Driver").currentHealth, 0);
    EXPECT_FLOAT_EQ(u.health("Body").currentHealth, 420) << "the unit loses the whole 80";
    EXPECT_TRUE(limp(u, "Driver"));
    // With the animator off, animation no longer competes with physics for the limbs.
    EXPECT_FALSE(u.obj("Driver")->get_component<platform::Animator>()->enabled());
    EXPECT_TRUE(SlowMotionManager::instance->slowMotion);
}

TEST(RagdollPartsCollision, AHelmetWearsDownFliesOffAndLeavesAHeadThatDies)
{
    Unit u(rider(100, 20));
    RagdollPartsCollision& head = limb(u, "Rider", "Head");
    // Kept as a Ref taken before the first hit, so the helmet can still be followed after it
    // leaves the head and be seen to vanish at the end.
    platform::Ref<platform::Object> helmet = head.helmetObj;
    // One hit counts against both: the rider goes from 100 to 85 and the helmet from 20 to 5.
    head.Damage(15, false, false);
    EXPECT_FLOAT_EQ(u.health("Rider").currentHealth, 85);
    EXPECT_FLOAT_EQ(head.healthHandler->currentHealth, 5);
    EXPECT_FALSE(helmet->get_component<AccessoriesHandler>()->enabled()) << "still on";
    // The helmet has 5 left, yet the rider still loses the full 15, from 85 to 70; what the helmet
    // takes is not subtracted from the hit.
    head.Damage(15, false, false);
    EXPECT_FLOAT_EQ(u.health("Rider").currentHealth, 70);
    // The limb turns into a bare head within the same call, while the helmet is seen to be
    // detached after the next step.
    EXPECT_EQ(head.bodyPart, RagdollPartsCollision::BodyParts::Head);
    u.w.step();
    EXPECT_EQ(helmet->parent(), nullptr) << "the broken helmet flies off";
    EXPECT_FALSE(limp(u, "Rider"));
    // The rider still has 70, so a hit of 1 can kill him just because the limb now counts as a
    // bare head.
    head.Damage(1, false, false);
    EXPECT_TRUE(u.health("Rider").is_dead()) << "the bare head dies of any hit";
    EXPECT_TRUE(limp(u, "Rider"));
    u.w.step(static_cast<int>(3 / u.w.dt)); // the head shot slowed the game for a while
    EXPECT_FALSE(helmet) << "and its flight ends";
}

TEST(RagdollPartsCollision, ABlastOnAHelmetedHeadCountsAsAnyLimb)
{
    Unit u(rider(1, 20));
    RagdollPartsCollision& head = limb(u, "Rider", "Head");
    // The second argument marks the hit as a blast. The rider has 1 health, so the plain damage of
    // 1 is enough to kill him, and the helmet wears from 20 to 19.
    head.Damage(1, true, false);
    EXPECT_TRUE(u.health("Rider").is_dead());
    EXPECT_FLOAT_EQ(head.healthHandler->currentHealth, 19);
    // The hit is recorded as limb 1, the torso's index, although it landed on the head.
    EXPECT_EQ(u.part("Rider").lastDamagedBodyPart, 1);
    EXPECT_FALSE(SlowMotionManager::instance->slowMotion) << "a blast kill is no head shot";

    // Loaded after the slow motion check above, because this scene brings a SlowMotionManager of
    // its own.
    Unit bare(unit({character("Driver", 80), part("Body", 500, "CarUpperBody")}, "Body"));
    limb(bare, "Driver", "Head").Damage(1, true, false);
    EXPECT_FLOAT_EQ(bare.health("Driver").currentHealth, 79) << "a blast never kills a head";
}

TEST(RagdollHandler, AnimNumberPosesTheCharacterUnless1000)
{
    for (int anim : {1, 1000})
    {
        SCOPED_TRACE(anim);
        HeadlessWorld w;
        // Loaded without Unit, whose constructor already takes a step: the value 7 below has to be
        // in place before the handler starts.
        ASSERT_TRUE(w.load_text(unit({character("Driver", 40, "CarCharacter", "Head", 0, "",
                                                R"(, "animNumber": )" + std::to_string(anim)),
                                      part("Body", 500, "CarUpperBody")},
                                     "Body")))
            << w.all_errors();
        auto& animator = *w.world.find("Driver")->get_component<platform::Animator>();
        // The 7 is a marker. With animNumber 1 the first step overwrites it; with 1000 it must
        // survive, which shows that the animator was left alone.
        animator.set_integer("Anim", 7);
        w.step();
        EXPECT_EQ(animator.get_integer("Anim"), anim == 1000 ? 7 : anim);
    }
}

TEST(RagdollHandler, TwoPushesInOneFrameEachReachTheirOwnLimb)
{
    Unit u(unit({character("Driver", 40), part("Body", 500, "CarUpperBody")}, "Body"));
    auto& ragdoll = *u.obj("Driver")->get_component<RagdollHandler>();
    // The limbs are kinematic until this call, so it has to come before the pushes.
    ragdoll.MakeRagdoll();
    ragdoll.AddForceToBodyPart(0, {3, 0, 0});
    ragdoll.AddForceToBodyPart(1, {0, 0, 2});
    // These fields hold one push at a time. If the delayed calls read them, the head would get
    // nothing, so each call must carry its own limb and force.
    EXPECT_EQ(ragdoll.part, 1);
    EXPECT_EQ(ragdoll.force, vec3(0, 0, 2)) << "the fields show the latest";
    auto& head = *ragdoll.bodyPartRbs[0];
    auto& torso = *ragdoll.bodyPartRbs[1];
    EXPECT_EQ(torso.velocity(), vec3(0)) << "nothing before the delayed call";
    u.w.step();
    EXPECT_NEAR(head.velocity().x, 3, 0.1f);
    // The pushes lie on different axes, so a push that reached the wrong limb would show up here
    // or in the torso's x.
    EXPECT_NEAR(head.velocity().z, 0, 0.1f);
    EXPECT_NEAR(torso.velocity().z, 2, 0.1f);
    EXPECT_NEAR(torso.velocity().x, 0, 0.1f);
}

TEST(RagdollHandler, ADyingDriverIsPushedOnceAndThenAtEveryStep)
{
    Unit u(unit({character("Driver", 40), part("Body", 500, "CarUpperBody")}, "Body"));
    // Takes exactly the driver's 40 through the torso, so he dies without the head rule or its
    // slow motion.
    limb(u, "Driver", "Torso").Damage(40, false, false);
    EXPECT_FALSE(SlowMotionManager::instance->slowMotion) << "no head shot";
    auto& torso = *u.obj("Driver")->find_child("Torso")->get_component<platform::Rigidbody>();
    u.w.step();
    EXPECT_NEAR(torso.velocity().x, -4, 0.3f) << "the part's blast velocity on limb 1";
    // Read after the blast, so that the three steps below show the after-blast push alone.
    const float z = torso.velocity().z;
    u.w.step(3);
    EXPECT_LT(torso.velocity().z, z - 0.1f) << "then its after-blast velocity at every step";
}

// Each template fault is refused at load, naming the file, the object and the field.
TEST(DamageTemplates, FaultyCharactersAndPiecesAreRefusedByField)
{
    // This tyre is sound in itself: it has the tag, the wheel parent and the Animation. Its fault
    // lies in the car, whose CarModuleHandler lists no tyre effects. The wheel index is 1 because
    // Body is the car's child 0 and Wheel its child 1.
    const std::string good_tyre = R"({"name": "Wheel", "children": [{"name": "Tyre",
        "tag": "CarParts", "components": [{"type": "CarPartsDamageHandler", "partType": "Tire",
        "health": 10}, {"type": "Animation"}]}]})";
    // `where` gives the object path, component and field, and sometimes the start of the message.
    // Extra children are pasted in front of the unit's health bar, so their text must end with a
    // comma.
    struct Case
    {
        std::string scene, where;
    } cases[] = {
        {unit({part("Body", 500, "CarUpperBody")}, "Body", "Enemy",
              R"({"name": "Pipe", "components": [{"type": "CarPartsDamageHandler",
                  "partType": "ExPipe", "health": 10}, {"type": "Rigidbody"}]},)"),
         "/Car/Pipe: CarPartsDamageHandler.partRb"},
        {unit({part("Body", 500, "CarUpperBody")}, "Body", "Enemy",
              R"({"name": "Wheel", "children": [{"name": "Tyre", "components": [
                  {"type": "CarPartsDamageHandler", "partType": "Tire", "health": 10}]}]},)"),
         "/Car/Wheel/Tyre: CarPartsDamageHandler.partType"},
        {unit({part("Body", 500, "CarUpperBody")}, "Body", "Enemy", good_tyre + ",", {},
              R"(, {"type": "CarModuleHandler"})"),
         "/Car/Wheel/Tyre: CarPartsDamageHandler.partType: the tyre's wheel index 1 is outside"},
        {unit({part("Body", 500, "CarUpperBody")}, "Body", "Enemy",
              R"({"name": "Stray", "components": [{"type": "RagdollPartsCollision"}]},)"),
         "/Car/Stray: RagdollPartsCollision.dMDamageHandler"},
        {unit({part("Body", 500, "CarUpperBody", "",
                    R"(, {"type": "RagdollPartsCollision", "bodyPart": "Head"})")},
              "Body"),
         "/Car/Body: RagdollPartsCollision.dMDamageHandler"},
        {unit({character("Driver", 40, "CarCharacter", "HeadWithHelmet"),
               part("Body", 500, "CarUpperBody")},
              "Body"),
         "/Car/Driver/Head: RagdollPartsCollision.healthHandler"},
        {unit({character("Driver", 40, "CarCharacter", "HeadWithHelmet"),
               part("Body", 500, "CarUpperBody")},
              "Body"),
         "/Car/Driver/Head: RagdollPartsCollision.helmetObj"},
        {unit({character("Driver", 40, "CarCharacter", "Head", 0, "",
                         R"(, "bodyPartRbs": ["#Driver_head/Rigidbody"])"),
               part("Body", 500, "CarUpperBody")},
              "Body"),
         "/Car/Driver: RagdollHandler.bodyPartRbs"},
        {unit({character("Driver", 40.5f), part("Body", 500, "CarUpperBody")}, "Body"),
         "/Car/Driver: DMPartDamageHandler.healthHandler: a driver's or rider's health must be a "
         "whole number, not 40.5"},
        {unit({part("Body", 500, "CarUpperBody")}, "Body", "Enemy",
              R"({"name": "Hat", "components": [{"type": "AccessoriesHandler"}]},)"),
         "/Car/Hat: AccessoriesHandler.afterBlastForceVariables"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        HeadlessWorld w;
        EXPECT_FALSE(w.load_text(c.scene));
        // Searches all reported errors, not just the first. The two helmet cases share one scene
        // and expect different fields, so a single load has to report both faults.
        EXPECT_NE(w.all_errors().find("inline.json: " + c.where), std::string::npos)
            << w.all_errors();
    }
}

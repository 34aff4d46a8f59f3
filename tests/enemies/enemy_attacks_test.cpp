// Enemy attacks on small scenes: the gunmen's rigs and guns, the bike rider's aim, humanoids on
// foot and their crowd, the enemy car frame's shield contact, and the data they refuse.
#include "damage/car_parts_damage_handler.h"
#include "enemies/bike_enemy_char_controller.h"
#include "enemies/car_animation_movement.h"
#include "enemies/enemy_car_frame_collisoin.h"
#include "enemies/enemy_fire_handler.h"
#include "enemies/enemy_module_handler.h"
#include "enemies/enemy_shoot_rig_handler.h"
#include "enemies/human_crowd_handler.h"
#include "enemies/humoid_enemy_handler.h"
#include "headless_world.h"
#include "platform/anim/animator.h"
#include "platform/core/services.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace game;
using platform::vec3;
using ShootType = EnemyShootRigHandler::ShootType;

namespace
{
// Settings for gunmen_scene. The string fields are pasted into the JSON as they stand, so lists
// need their brackets and shot_extra its leading comma. With the default spread of 0 each pause is
// exactly 1 s and each aim 2 s, and one entry in each list is enough for Easy.
struct GunmanSetup
{
    std::string shoot_type = "AimGun";
    std::string delays = "[1]"; // shootDelay
    std::string aims = "[2]";   // aimShootTime
    float spread = 0;
    bool player = true;
    bool animator = true;
    bool piece = false; // the gunman is a piece of his vehicle
    int gunmen = 1;
    std::string difficulty = "Easy";
    std::string shot_extra = R"(, {"type": "Rigidbody", "useGravity": false},
                                  {"type": "BulletCollision"})";
};

// A unit with `gunmen` rigs, each with a head and a hand target and a gun that fires "Shot"; the
// player's weapon controller stands 10 units ahead.
std::string gunmen_scene(const GunmanSetup& s)
{
    std::string rigs;
    for (int i = 0; i < s.gunmen; ++i)
    {
        // The number goes into every name and id, so that each gunman's references, such as #head0
        // and #hand0, reach his own targets.
        const std::string n = std::to_string(i);
        // The comma goes before each gunman but the first, which keeps the list valid JSON for any
        // count. handNumber 1 picks the second of the two rigRefs, the hand; the first is the
        // head.
        rigs += std::string(i ? "," : "") + R"({"name": "Gunman)" + n + R"(", "components": [
            {"type": "EnemyShootRigHandler", "shootType": ")" +
                s.shoot_type + R"(", "handNumber": 1,
             "rigRefs": [{"rigTarget": "#head)" +
                n + R"("}, {"rigTarget": "#hand)" + n + R"(", "rigFollower": "#follower)" + n +
                R"("}],
             "shootDelay": )" +
                s.delays + R"(, "aimShootTime": )" + s.aims + R"(, "tuning": {"timing_spread": )" +
                std::to_string(s.spread) + R"(}})" +
                (s.animator ? R"(, {"type": "Animator"})" : "") +
                (s.piece ? R"(, {"type": "CarPartsDamageHandler", "partType": "Character"})" : "") +
                R"(],
          "children": [
            {"name": "HeadTarget", "id": "head)" +
                n + R"(", "transform": {"position": [0, 1.6, 0.2]}},
            {"name": "HandTarget", "id": "hand)" +
                n + R"(", "transform": {"position": [0.3, 1.2, 0.3]}},
            {"name": "Follower", "id": "follower)" +
                n + R"(", "transform": {"position": [0.3, 1.4, 0]}},
            {"name": "Gun", "components": [{"type": "EnemyFireHandler", "weaponReferences": {
                "loadPrefab": "#shot", "spawnPoint": "#muzzle)" +
                n + R"(", "timeToShoot": 0.3, "speed": 50}}],
             "children": [{"name": "Muzzle", "id": "muzzle)" +
                n + R"(", "transform": {"position": [0, 1.2, 0.6]}}]}]})";
    }
    // The player's entry ends in its own comma, so leaving it out still gives valid JSON. The shot
    // template is inactive, and the copies made of it are what the tests count.
    return std::string(R"({"objects": [)") +
           (s.player ? R"({"name": "Player", "transform": {"position": [0, 1, 10]},
                          "components": [{"type": "PlayerWeaponController"}]},)"
                     : "") +
           R"({"name": "Shot", "id": "shot", "active": false, "components": [
              {"type": "SphereCollider", "radius": 0.05})" +
           s.shot_extra + R"(]},
          {"name": "Unit", "components": [
            {"type": "EnemyModuleHandler", "difficulty": ")" +
           s.difficulty + R"("}, {"type": "MultipleEnemyShootHandler"}],
           "children": [)" +
           rigs + "]}]}";
}

// An aim as the player sees it: the frames in which a hand target closes on `target` or holds on
// it. The frame an aim ends its hand already springs back, so an aim of n frames shows as n - 1.
struct AimWatch
{
    struct Aim
    {
        double start = 0, end = -1; // end: the first frame the hand no longer closed in
        bool steady = false;        // the rig raised canShoot during it
    };
    // `aimed_at` may be null when the scene has no player; the watch then records nothing, which
    // is what those tests expect.
    AimWatch(platform::Object* hand_target, platform::Object* aimed_at)
        : hand(hand_target), target(aimed_at)
    {
    }
    platform::Ref<platform::Object> hand, target;
    std::vector<Aim> aims;
    // -1 means that no frame has been seen yet. The first frame only stores its distance, since
    // closing in needs two frames to compare.
    float last_distance = -1;

    // The last aim is open as long as its end is negative, which works because world times are
    // not.
    bool aiming() const { return !aims.empty() && aims.back().end < 0; }
    void after_frame(double now, bool can_shoot)
    {
        if (!target)
            return;
        const float d = glm::distance(hand->transform().position(), target->transform().position());
        // Once the hand is on the target the distance stops shrinking, so a distance under 0.001
        // counts as aiming too. Without that, every aim would seem to end at the moment the hand
        // arrived.
        const bool closing = last_distance >= 0 && (d < last_distance || d < 1e-3f);
        last_distance = d;
        if (closing && !aiming())
            aims.push_back({now});
        else if (!closing && aiming())
            aims.back().end = now;
        // Checked after the opening and closing above, so the frame that ends an aim can no longer
        // mark it steady.
        if (aiming() && can_shoot)
            aims.back().steady = true;
    }
};

// A loaded gunmen scene with one watch for each rig. The watches are fed from the world's
// after_frame hook, so each of them sees the state a finished frame leaves behind, and a test has
// only to step the world and read the records.
struct Gunmen
{
    HeadlessWorld w;
    std::vector<EnemyShootRigHandler*> rigs;
    std::vector<AimWatch> watches; // one a rig
    uint64_t made_at_load = 0;

    explicit Gunmen(const GunmanSetup& s = {})
    {
        EXPECT_TRUE(w.load_text(gunmen_scene(s))) << w.all_errors();
        // Taken after the load and before the first step, so the scene's own objects are not
        // counted as shots.
        made_at_load = w.world.objects_made();
        platform::Object* player = w.world.find("Player");
        for (int i = 0; i < s.gunmen; ++i)
        {
            platform::Object* g = w.world.find("Gunman" + std::to_string(i));
            rigs.push_back(g->get_component<EnemyShootRigHandler>());
            // The same player is the target of each watch; without one the pointer is null.
            watches.emplace_back(g->find_child("HandTarget"), player);
        }
        w.world.after_frame = [this] {
            for (size_t i = 0; i < rigs.size(); ++i)
                watches[i].after_frame(now(), rigs[i]->canShoot);
        };
    }
    Gunmen(const Gunmen&) = delete; // the frame hook holds `this`
    // Counts the first gunman's aims; tests with several gunmen read `watches` directly.
    int aims_started() const { return static_cast<int>(watches[0].aims.size()); }
    EnemyShootRigHandler& rig() { return *rigs[0]; }
    EnemyModuleHandler& unit()
    {
        return *w.world.find("Unit")->get_component<EnemyModuleHandler>();
    }
    platform::Object& hand() { return *rig().object().find_child("HandTarget"); }
    platform::Animator& animator() { return *rig().get_component<platform::Animator>(); }
    double now() const { return w.world.time().time(); }
    // Steps until the first rig's `n`th aim has begun; the time of that frame.
    double until_aim(int n, int limit = 2000)
    {
        // Returns at once if that aim has already begun. The limit of 2000 frames, about 33 s,
        // stops the loop if no aim ever comes.
        for (int i = 0; i < limit && aims_started() < n; ++i)
            w.step();
        return now();
    }
    // Nothing else in this scene makes objects once it is loaded: each one is a shot.
    int shots_fired() const { return static_cast<int>(w.world.objects_made() - made_at_load); }
    // Counts the shots that exist now, while shots_fired counts all that were ever made. The two
    // agree as long as none has been removed.
    int shots_in_scene() const
    {
        int n = 0;
        // Fired shots are looked for among the scene's top-level objects; the template is called
        // Shot without the suffix, so it is not counted.
        for (platform::Object* o : w.world.roots())
            n += o->name == "Shot(Clone)";
        return n;
    }
};
} // namespace

// [SECTION] Rig timing
TEST(EnemyShootRig, DrawsAroundTheMeansAndOnlyAimsPastTheSteadyTimeRaiseCanShoot)
{
    GunmanSetup s; // pauses and aims of 1 s on average, each drawn within 0.9 s of it
    s.aims = "[1]";
    s.spread = 0.9f;
    // Ten gunmen for 60 s, each with a cycle of about 4 s (pause 1, aim 1, lowering 2), give
    // roughly 140 aims to judge the draws by.
    s.gunmen = 10;
    Gunmen g(s);
    g.w.step(60 * 60);
    constexpr double kFrame = 1.0 / 60;
    constexpr double kLowering = 2; // from an aim's end to the next pause
    std::vector<double> pauses, aims;
    int short_aims = 0, short_steady = 0, long_aims = 0, long_steady = 0;
    for (const AimWatch& watch : g.watches)
        for (size_t i = 0; i + 1 < watch.aims.size(); ++i)
        {
            const AimWatch::Aim& aim = watch.aims[i];
            aims.push_back(aim.end - aim.start);
            pauses.push_back(watch.aims[i + 1].start - aim.end - kLowering);
            // The steady time is 0.7 s. Aims within one and a half frames of it are counted on
            // neither side, because rounding to whole frames could put them on either.
            if (aims.back() < 0.7 - 1.5 * kFrame)
                ++short_aims, short_steady += aim.steady;
            if (aims.back() > 0.7 + 1.5 * kFrame)
                ++long_aims, long_steady += aim.steady;
        }
    // Also protects the lines below, which read through the iterators and need at least one entry.
    ASSERT_GT(pauses.size(), 50u);
    const auto [pause_lo, pause_hi] = std::minmax_element(pauses.begin(), pauses.end());
    const auto [aim_lo, aim_hi] = std::minmax_element(aims.begin(), aims.end());
    // Each range is checked from both sides: no draw may leave 0.1 to 1.9, and the extremes must
    // come within 0.2 of the ends. A draw that kept close to the mean of 1 would pass the first
    // check and fail the second.
    EXPECT_GE(*pause_lo, 0.1 - 1.5 * kFrame);
    EXPECT_LT(*pause_lo, 0.3);
    EXPECT_LE(*pause_hi, 1.9 + 1.5 * kFrame);
    EXPECT_GT(*pause_hi, 1.7);
    EXPECT_GE(*aim_lo, 0.1 - 1.5 * kFrame);
    EXPECT_LT(*aim_lo, 0.3);
    EXPECT_LE(*aim_hi, 1.9 + 1.5 * kFrame);
    EXPECT_GT(*aim_hi, 1.7);
    EXPECT_GT(short_aims, 10);
    EXPECT_EQ(short_steady, 0);
    EXPECT_GT(long_aims, 10);
    // Every aim long enough must have raised canShoot, and by the check above no short one may
    // have.
    EXPECT_EQ(long_steady, long_aims);
}

// Each aim is steady after 0.7 s and the gun then needs 0.3 s for a shot, so shots fall at 1.0,
// 1.3, 1.6 and 1.9 s. The aim ends at 2.0 with 0.1 s of the next countdown already spent, and the
// second aim has to go on from there.
TEST(EnemyShootRig, GunFiresEveryIntervalAfterTheSteadyTimeAndCarriesTheCountdownOver)
{
    Gunmen g; // pause 1 s, aim 2 s, timeToShoot 0.3
    std::vector<double> shot_times;
    const double first_aim = g.until_aim(1);
    int shots = 0;
    // Runs through the first aim, the lowering and the next pause, so a shot fired outside the aim
    // would show up as a fifth entry.
    while (g.aims_started() < 2)
    {
        g.w.step();
        // A change in the count marks the frame of a shot, and its time is taken from the start of
        // the aim.
        if (g.shots_fired() != shots)
        {
            shots = g.shots_fired();
            shot_times.push_back(g.now() - first_aim);
            EXPECT_EQ(g.shots_in_scene(), shots); // each shot is a copy of the template
        }
    }
    const double second_aim = g.now();
    // An ASSERT, because the loop below reads four entries.
    ASSERT_EQ(shot_times.size(), 4u);
    const double expected[] = {1.0, 1.3, 1.6, 1.9};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(shot_times[i], expected[i], 0.04) << i;

    // 0.3 s after the last shot of the first aim, 0.1 s of its countdown were spent already.
    while (g.shots_fired() == shots)
        g.w.step();
    // 0.7 s to become steady plus the 0.2 s left of the countdown. A gun that started its
    // countdown afresh would need 1.0 s.
    EXPECT_NEAR(g.now() - second_aim, 0.7 + 0.2, 0.04);

    // The shot flies from the muzzle straight at the player.
    platform::Object* shot = nullptr;
    for (platform::Object* o : g.w.world.roots())
        if (o->name == "Shot(Clone)")
            shot = o;
    ASSERT_TRUE(shot);
    const vec3 v = shot->get_component<platform::Rigidbody>()->velocity();
    // The speed comes from the gun's data. The player stands almost straight ahead along z, so
    // nearly all of the 50 has to be in that direction.
    EXPECT_NEAR(glm::length(v), 50, 0.01);
    EXPECT_GT(v.z, 45);
}

// [SECTION] Rig kinds
TEST(EnemyShootRig, RifleSetsAnimThreeWhileSteadyAndFourOncePerAim)
{
    GunmanSetup s;
    s.shoot_type = "Riffle";
    s.delays = "[0.5]";
    s.aims = "[1.5]";
    Gunmen g(s);
    // Counting frames separates the two values of Anim: 3 is set on each steady frame, 4 on a
    // single frame at the end of the aim.
    int threes = 0, fours = 0, aims_done = 0;
    bool aiming = false;
    // Six seconds bound the loop; it stops earlier once two aims are finished.
    for (int f = 0; f < 60 * 6 && aims_done < 2; ++f)
    {
        g.animator().set_integer("Anim", 0); // so only what the rig sets this frame shows
        g.w.step();
        const int anim = g.animator().get_integer("Anim");
        threes += anim == 3;
        fours += anim == 4;
        // Checked in both directions on each frame: 3 without canShoot is as wrong as canShoot
        // without 3.
        EXPECT_EQ(anim == 3, g.rig().canShoot) << f;
        // An aim counts as done on the frame in which canShoot falls and 4 is set together.
        if (aiming && !g.rig().canShoot && anim == 4)
            ++aims_done;
        // Updated last, because the check above compares this frame with the one before.
        aiming = g.rig().canShoot;
    }
    // Each aim: a 0.5 s pause, then 1.5 s of aim whose last 0.8 s are steady.
    EXPECT_EQ(aims_done, 2);
    EXPECT_EQ(fours, 2);
    // 0.8 s of steady aim is 48 frames, taken twice; the margin allows one frame for each aim.
    EXPECT_NEAR(threes, 2 * 48, 2);
    // The rifleman (the animator's object) faces the player, about the vertical only.
    const vec3 fwd = g.rig().transform().rotation() * platform::kForward;
    EXPECT_NEAR(fwd.z, 1, 1e-3);
    EXPECT_NEAR(fwd.y, 0, 1e-4);
}

TEST(EnemyShootRig, MachineGunSetsAnimFiveEveryFramePausesIncluded)
{
    GunmanSetup s;
    s.shoot_type = "MachineGun";
    s.delays = "[1]";
    s.aims = "[1]";
    Gunmen g(s);
    // The player is moved to the side and above the gunman. To face him the rig must turn a
    // quarter, and a rig that also tilted upwards would fail the check on y.
    g.w.world.find("Player")->transform().set_position({10, 5, 0});
    g.w.step();
    // Four seconds take in pauses as well as aims, and an ASSERT stops at the first bad frame
    // instead of printing hundreds.
    for (int f = 0; f < 60 * 4; ++f)
    {
        g.animator().set_integer("Anim", 0);
        g.w.step();
        ASSERT_EQ(g.animator().get_integer("Anim"), 5) << f;
    }
    const vec3 fwd = g.rig().transform().rotation() * platform::kForward;
    EXPECT_NEAR(fwd.x, 1, 1e-3);
    EXPECT_NEAR(fwd.y, 0, 1e-4);
    EXPECT_GT(g.shots_fired(), 0);
}

TEST(EnemyShootRig, AimGunTargetsReachForThePlayerAndReturnToRestWhenLowered)
{
    Gunmen g;
    // The rest pose is read before the first step, while nothing has moved the targets yet.
    const vec3 rest_hand = g.hand().transform().local_position();
    const vec3 rest_angles = g.hand().transform().euler_angles();
    const vec3 rest_head = g.rig().object().find_child("HeadTarget")->transform().local_position();
    g.until_aim(1);
    // One second in, the hand has had time to reach the player and the aim still has a second to
    // run.
    g.w.step(60);
    const vec3 player = g.w.world.find("Player")->transform().position();
    EXPECT_LT(glm::distance(g.hand().transform().position(), player), 0.1f);
    // Measured against the rest pose as well, to show that the target really travelled: the player
    // is almost 10 units away.
    EXPECT_GT(glm::distance(g.hand().transform().local_position(), rest_hand), 5.0f);
    // The aim ends 2 s in; the lowering lasts 2 s more.
    g.w.step(60 + 119);
    EXPECT_LT(glm::distance(g.hand().transform().local_position(), rest_hand), 1e-4f);
    EXPECT_LT(glm::distance(g.rig().object().find_child("HeadTarget")->transform().local_position(),
                            rest_head),
              1e-4f);
    // The position is checked one frame before the lowering is over and the angles just after it.
    g.w.step(2);
    EXPECT_LT(glm::distance(g.hand().transform().euler_angles(), rest_angles), 1e-3f);
    // The pause of 1 s has only begun, so no second aim may have disturbed the checks above.
    EXPECT_EQ(g.aims_started(), 1);
}

// [SECTION] Rig ends
TEST(EnemyShootRig, DestroyedUnitOrShotDownGunmanLowersCanShootWithinAFrame)
{
    // Each kind of rig is stopped in both ways, while it is steady and able to fire. That is the
    // moment at which a rig that missed the signal would go on shooting.
    for (const char* kind : {"AimGun", "Riffle", "MachineGun"})
        for (bool shot_down : {false, true})
        {
            SCOPED_TRACE(std::string(kind) +
                         (shot_down ? ": gunman shot down" : ": unit destroyed"));
            GunmanSetup s;
            s.shoot_type = kind;
            // Only the shot-down case needs the gunman to be a piece of his vehicle, since it is
            // that component's flag which ends him.
            s.piece = shot_down;
            Gunmen g(s);
            while (!g.rig().canShoot && g.now() < 5)
                g.w.step();
            ASSERT_TRUE(g.rig().canShoot);
            const int shots = g.shots_fired();
            if (shot_down)
                g.rig().get_component<CarPartsDamageHandler>()->destroyed = true;
            else
                g.unit().moduleIsDestroyed = true;
            g.w.step();
            EXPECT_FALSE(g.rig().canShoot);
            // The gun may run before the rig within a frame, so one more shot is allowed here but
            // none from the next frame on.
            EXPECT_LE(g.shots_fired(), shots + 1); // a shot due this frame may still go
            const int after = g.shots_fired();
            // Eight seconds are longer than a full cycle of pause, aim and lowering, so a rig that
            // merely broke off one aim would fire again and be caught.
            g.w.step(60 * 8);
            EXPECT_EQ(g.shots_fired(), after);
            EXPECT_FALSE(g.rig().canShoot);
        }
}

TEST(EnemyShootRig, NoAimWithoutTargetBodyOrAnimator)
{
    struct Case
    {
        const char* kind;
        bool player, animator;
    };
    // The rows without an animator cover the rifle and the machine gun, the two kinds that drive
    // the Anim value.
    constexpr Case cases[] = {{"AimGun", false, true},
                              {"Riffle", false, true},
                              {"MachineGun", false, true},
                              {"Riffle", true, false},
                              {"MachineGun", true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.kind) + (c.player ? " without animator" : " without player"));
        GunmanSetup s;
        s.shoot_type = c.kind;
        s.player = c.player;
        s.animator = c.animator;
        Gunmen g(s);
        bool ever = false;
        for (int f = 0; f < 60 * 8; ++f)
        {
            g.w.step();
            // Collected over all frames, since canShoot could rise and fall again before the loop
            // ends.
            ever = ever || g.rig().canShoot;
        }
        EXPECT_FALSE(ever);
        EXPECT_EQ(g.shots_fired(), 0);
        EXPECT_EQ(g.shots_in_scene(), 0);
    }
}

// [SECTION] Refusals
TEST(EnemyShootRig, RefusesTimingsShortOfTheUnitsDifficultyAndHandsOutsideTheRig)
{
    struct Case
    {
        std::string difficulty, delays, aims, field;
    };
    const Case cases[] = {{"Medium", "[1]", "[2, 2]", "shootDelay"},
                          {"Hard", "[1, 1, 1]", "[2, 2]", "aimShootTime"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        GunmanSetup s;
        s.difficulty = c.difficulty;
        s.delays = c.delays;
        s.aims = c.aims;
        HeadlessWorld w;
        EXPECT_FALSE(w.load_text(gunmen_scene(s)));
        EXPECT_NE(w.all_errors().find("EnemyShootRigHandler." + c.field), std::string::npos)
            << w.all_errors();
        // The message must name the difficulty too, so that whoever edits the data can see how
        // many entries are wanted.
        EXPECT_NE(w.all_errors().find(c.difficulty), std::string::npos) << w.all_errors();
    }
    GunmanSetup s;
    std::string scene = gunmen_scene(s);
    // 15 is the length of the text being replaced. The rig has two rigRefs, numbered 0 and 1, so a
    // hand number of 2 is the first one outside.
    scene.replace(scene.find("\"handNumber\": 1"), 15, "\"handNumber\": 2");
    HeadlessWorld w;
    EXPECT_FALSE(w.load_text(scene));
    EXPECT_NE(w.all_errors().find("/Unit/Gunman0: EnemyShootRigHandler.handNumber"),
              std::string::npos)
        << w.all_errors();
}

TEST(EnemyFireHandler, RefusesAProjectileTemplateWithoutBodyOrContact)
{
    struct Case
    {
        const char* extra;
        const char* missing;
    };
    // Each entry replaces both default components of the shot and leaves one of the two out.
    constexpr Case cases[] = {{R"(, {"type": "BulletCollision"})", "no Rigidbody"},
                              {R"(, {"type": "Rigidbody"})", "no BulletCollision"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.missing);
        GunmanSetup s;
        s.shot_extra = c.extra;
        HeadlessWorld w;
        EXPECT_FALSE(w.load_text(gunmen_scene(s)));
        // The full prefix is compared, so the error must give the file, the object's path and the
        // field, down to the nested loadPrefab.
        EXPECT_NE(w.all_errors().find("inline.json: /Unit/Gunman0/Gun: "
                                      "EnemyFireHandler.weaponReferences.loadPrefab: "),
                  std::string::npos)
            << w.all_errors();
        EXPECT_NE(w.all_errors().find(c.missing), std::string::npos) << w.all_errors();
    }
}

// [SECTION] Rider
namespace
{
// Equal minimum and maximum make each pause 1 s and each aim 3 s, so the test can check exact
// times. The bike has no gun here: only the movement of the hand is looked at.
std::string rider_scene(bool player)
{
    return std::string(R"({"objects": [)") +
           (player ? R"({"name": "Player", "transform": {"position": [0, 1, 10]},
                        "components": [{"type": "PlayerWeaponController"}]},)"
                   : "") +
           R"({"name": "Bike", "components": [
            {"type": "EnemyModuleHandler", "enemyModule": "Bike"},
            {"type": "BikeEnemyCharController", "handNumber": 1,
             "rigRefs": [{"rigTarget": "#head"}, {"rigTarget": "#hand", "rigFollower": "#follower"}],
             "tuning": {"pause_min": 1, "pause_max": 1, "aim_min": 3, "aim_max": 3}}],
           "children": [
            {"name": "HeadTarget", "id": "head", "transform": {"position": [0, 1.6, 0.2]}},
            {"name": "HandTarget", "id": "hand", "transform": {"position": [0.3, 1.2, 0.3]}},
            {"name": "Follower", "id": "follower", "transform": {"position": [0.3, 1.4, 0]}}]}]})";
}
} // namespace

// With a player the rider must go through a pause, an aim, a lowering and a second aim; without
// one his hand may not leave its rest pose at all.
TEST(BikeEnemyCharController, AimsOnTimingsAndStaysAtRestWithoutATarget)
{
    for (bool player : {true, false})
    {
        SCOPED_TRACE(player ? "with player" : "without player");
        HeadlessWorld w;
        ASSERT_TRUE(w.load_text(rider_scene(player))) << w.all_errors();
        platform::Object& bike = *w.world.find("Bike");
        platform::Object& hand = *bike.find_child("HandTarget");
        const vec3 rest = hand.transform().local_position();
        AimWatch watch(&hand, w.world.find("Player"));
        float furthest = 0, from_rest = 0, before_second_aim = -1;
        // The hook refers to the locals of this pass, so it may only run while they exist, which
        // holds for the steps taken below.
        w.world.after_frame = [&] {
            watch.after_frame(w.world.time().time(), false);
            // Runs before from_rest is updated, so on the frame where the second aim appears it
            // stores the distance of the frame before. That shows whether the hand was back at
            // rest when the new aim started.
            if (watch.aims.size() == 2 && before_second_aim < 0)
                before_second_aim = from_rest;
            from_rest = glm::distance(hand.transform().local_position(), rest);
            furthest = std::max(furthest, from_rest);
        };
        // Without a player there are no aims to wait for, so the loop runs its whole 20 s and the
        // hand is watched throughout.
        while (watch.aims.size() < 2 && w.world.time().time() < 20)
            w.step();
        if (!player)
        {
            EXPECT_TRUE(watch.aims.empty());
            EXPECT_LT(furthest, 1e-4f);
            continue;
        }
        ASSERT_EQ(watch.aims.size(), 2u);
        const AimWatch::Aim& first = watch.aims[0];
        EXPECT_NEAR(first.start, 1.0, 0.04);
        EXPECT_NEAR(first.end - first.start, 3.0, 0.04);
        // The lowering of 2 s, then a new pause of 1 s, from rest.
        EXPECT_NEAR(watch.aims[1].start - first.end, 2.0 + 1.0, 0.05);
        EXPECT_LT(before_second_aim, 1e-4f);
        EXPECT_GT(furthest, 5.0f);
    }
}

// [SECTION] Humanoids
namespace
{
// The walker starts at the origin with a kinematic body, so gravity does not move it and its
// position comes from the handler alone.
std::string walker_scene(vec3 point)
{
    return R"({"objects": [
        {"name": "Point", "id": "point", "transform": {"position": [)" +
           std::to_string(point.x) + ", " + std::to_string(point.y) + ", " +
           std::to_string(point.z) + R"(]}},
        {"name": "Walker", "id": "walker", "components": [
          {"type": "CapsuleCollider"}, {"type": "Rigidbody", "isKinematic": true},
          {"type": "HumoidEnemyHandler", "targetPoint": "#point", "enemyRb": "#walker/Rigidbody",
           "moveSpeed": 10}]}]})";
}
} // namespace

// The point is put above, level with and below the walker. Its height must neither lift him nor
// shorten his stride: x advances by 10 × 0.02 = 0.2 in all three cases.
TEST(HumoidEnemyHandler, WalksLevelAndStepsAcrossItsPoint)
{
    for (float height : {0.0f, 3.0f, -3.0f})
    {
        SCOPED_TRACE(height);
        HeadlessWorld w;
        w.dt = 0.02; // one physics step a frame
        ASSERT_TRUE(w.load_text(walker_scene({0.5f, height, 0}))) << w.all_errors();
        platform::Transform& body = w.world.find("Walker")->transform();
        // He does not stop at 0.5 but takes whole strides, so from 0.4 he steps past it to 0.6,
        // turns back to 0.4, and goes on like that.
        const float expected[] = {0.2f, 0.4f, 0.6f, 0.4f, 0.6f, 0.4f, 0.6f};
        for (float x : expected)
        {
            w.step();
            EXPECT_NEAR(body.position().x, x, 1e-4f);
            EXPECT_NEAR(body.position().y, 0, 1e-5f);
            EXPECT_NEAR(body.position().z, 0, 1e-5f);
        }
    }
}

namespace
{
// Only the number of references changes with `targets`. The scene has two target objects and two
// creation points, so 1 gives a list that is too short and 2 one that fits.
std::string crowd_scene(int targets)
{
    std::string refs;
    for (int i = 0; i < targets; ++i)
        refs += std::string(i ? ", " : "") + "\"#t" + std::to_string(i) + "\"";
    return R"({"objects": [
        {"name": "S0", "id": "s0", "transform": {"position": [0, 0, 0]}},
        {"name": "S1", "id": "s1", "transform": {"position": [5, 0, 0]}},
        {"name": "T0", "id": "t0", "transform": {"position": [0, 0, 20]}},
        {"name": "T1", "id": "t1", "transform": {"position": [5, 0, 20]}},
        {"name": "Humanoid", "id": "humanoid", "active": false,
         "transform": {"rotation": [0, 180, 0]}, "components": [
          {"type": "CapsuleCollider"}, {"type": "Rigidbody", "isKinematic": true},
          {"type": "HumoidEnemyHandler", "enemyRb": "#humanoid/Rigidbody", "moveSpeed": 2}]},
        {"name": "Crowd", "components": [{"type": "HumanCrowdHandler",
          "humoindInitCrowdPoints": ["#s0", "#s1"], "humoindCrowdTargetPoints": [)" +
           refs + R"(], "humoidEnemy": "#humanoid"}]}]})";
}
} // namespace

TEST(HumanCrowdHandler, MakesOneHumanoidPerPointAndSendsEachToItsTarget)
{
    HeadlessWorld w;
    ASSERT_TRUE(w.load_text(crowd_scene(2))) << w.all_errors();
    w.step(60);
    HumanCrowdHandler& crowd = *w.world.find("Crowd")->get_component<HumanCrowdHandler>();
    ASSERT_EQ(crowd.humoidEnemyHandlers.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        HumoidEnemyHandler& h = *crowd.humoidEnemyHandlers[i];
        // Pairs are made by position in the lists: the first creation point goes with the first
        // target, the second with the second.
        EXPECT_EQ(h.targetPoint.get(), crowd.humoindCrowdTargetPoints[i].get());
        // The template is inactive, so the copies must have been switched on.
        EXPECT_TRUE(h.object().active_in_hierarchy());
        // The copies stand at the top of the scene and do not hang under the crowd object.
        EXPECT_EQ(h.object().parent(), nullptr);
        const vec3 p = h.transform().position();
        EXPECT_NEAR(p.x, 5.0f * static_cast<float>(i), 1e-4f);
        EXPECT_NEAR(p.z, 2.0f, 0.05f); // two units a second for a second
        // The turn of 180 degrees comes from the template. He walks towards +z all the same, so
        // walking does not turn him.
        EXPECT_NEAR(h.transform().euler_angles().y, 180, 1e-3);
    }
}

// A creation point without a target would leave its humanoid with nowhere to go, so the data is
// refused at load and the message gives both counts.
TEST(HumanCrowdHandler, RefusesFewerTargetPointsThanCreationPoints)
{
    HeadlessWorld w;
    EXPECT_FALSE(w.load_text(crowd_scene(1)));
    EXPECT_NE(w.all_errors().find("/Crowd: HumanCrowdHandler.humoindCrowdTargetPoints: has 1 "
                                  "points for 2"),
              std::string::npos)
        << w.all_errors();
}

// [SECTION] Shield contact
namespace
{
// The run-in takes 0 s, so an attack can start right away. Both curves are flat: the first keeps
// the steering at 0 while the car prepares, the second holds 1 during the swerve, which is 15
// degrees. The shield has no collider, because most tests report the touch by hand.
const char* kCarScene = R"({"objects": [
  {"name": "Crash", "id": "crash", "active": false},
  {"name": "Effects", "components": [{"type": "ParticleManager", "carCollisionParticle": "#crash"}]},
  {"name": "Car", "components": [
    {"type": "EnemyModuleHandler"},
    {"type": "CarAnimationMovement", "carAnimParent": "#body", "bashTimerDifficulty": [3],
     "carAttackPattern": [
       [[0, 0], [1, 0]], [[0, 1], [1, 1]]],
     "tuning": {"run_in_seconds": 0}}],
   "children": [{"name": "Body", "id": "body", "children": [
     {"name": "Chassis", "tag": "EnemyCarFrame", "components": [
       {"type": "BoxCollider"}, {"type": "EnemyCarFrameCollisoin"}]}]}]},
  {"name": "Shield", "tag": "PlayerShield"},
  {"name": "PlayerFrame"},
  {"name": "PlayerBody", "tag": "DMParts"}
]})";

// Loads kCarScene and steps once, so that the car is running before a test touches it. A test then
// starts an attack, calls touch() and reads the outcome from the car's flags and from the crash
// copies.
struct ShieldTouch
{
    HeadlessWorld w;
    CarAnimationMovement* car = nullptr;
    EnemyCarFrameCollisoin* frame = nullptr;
    ShieldTouch()
    {
        EXPECT_TRUE(w.load_text(kCarScene)) << w.all_errors();
        car = w.world.find("Car")->get_component<CarAnimationMovement>();
        frame = w.world.find("Chassis")->get_component<EnemyCarFrameCollisoin>();
        w.step();
    }
    // Hands the frame a contact directly, without the physics taking part, so a test chooses the
    // exact frame and point of a touch.
    void touch(const char* other, vec3 point = {1, 2, 3})
    {
        platform::CollisionContact contact;
        contact.point = point;
        platform::Collision c;
        c.object = w.world.find(other);
        // The span only points at the local contact, which is enough as the call below finishes
        // before the contact goes away.
        c.contacts = std::span<const platform::CollisionContact>(&contact, 1);
        platform::ComponentAccess::collision_enter(*frame, c);
    }
    float body_x() const { return w.world.find("Body")->transform().local_position().x; }
    // Finds the copies of the crash effect; the inactive template is named Crash and is not among
    // them.
    std::vector<platform::Object*> crashes() const
    {
        std::vector<platform::Object*> out;
        for (platform::Object* o : w.world.roots())
            if (o->name == "Crash(Clone)")
                out.push_back(o);
        return out;
    }
};
} // namespace

// Follows the frames after a touch one by one: the flag is raised at once, the next frame ends the
// swerve with the steering still held, and the frame after that begins the pull-back.
TEST(EnemyCarFrameCollisoin, ShieldTouchInTheSwerveStartsThePullBackAndOneCrash)
{
    ShieldTouch s;
    s.car->SCAttack();
    s.w.step(30); // past the preparation, into the swerve
    ASSERT_TRUE(s.car->isSCA);
    s.w.step(5);
    const float steering = s.car->yEulerAngle; // held by the swerve's curve
    ASSERT_NEAR(steering, 15, 1e-3);
    s.touch("Shield", {4, 1, 2});
    EXPECT_TRUE(s.car->cancelSCAAttack);
    s.w.step(); // the swerve sees the flag and ends
    EXPECT_EQ(s.car->xMoveSpeed, 1);
    EXPECT_NEAR(s.car->yEulerAngle, steering, 1e-3);
    s.w.step(); // the pull-back straightens the steering
    // The first pull-back frame keeps 0.6 of the steering, so 15 becomes 9.
    EXPECT_NEAR(s.car->yEulerAngle, steering * 0.6f, 1e-3);
    const std::vector<platform::Object*> crashes = s.crashes();
    // One touch makes one effect, and it stands at the contact point and not at the car.
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_LT(glm::distance(crashes[0]->transform().position(), vec3(4, 1, 2)), 1e-5f);
    s.w.step(120);
    EXPECT_FALSE(s.car->isSCA);
}

TEST(EnemyCarFrameCollisoin, TouchOutsideAnAttackIsWipedByTheNextAttack)
{
    ShieldTouch s;
    s.touch("Shield");
    EXPECT_TRUE(s.car->cancelSCAAttack);
    s.car->SCAttack();
    // Checked without a step in between, so SCAttack itself must clear the flag; a swerve that
    // still found it raised would end at once.
    EXPECT_FALSE(s.car->cancelSCAAttack);
    float furthest = 0;
    for (int f = 0; f < 120 && s.car->isSCA; ++f)
    {
        s.w.step();
        // The largest value is kept, since the body is pulled back to 0 before the attack is over.
        furthest = std::max(furthest, s.body_x());
    }
    EXPECT_GT(furthest, s.car->tuning.swerve_reach); // the swerve went all the way
}

// PlayerBody carries a different tag and the other two have none. Neither the flag nor the crash
// effect may react to them.
TEST(EnemyCarFrameCollisoin, OtherTagsDoNothing)
{
    for (const char* other : {"PlayerFrame", "PlayerBody", "Car"})
    {
        SCOPED_TRACE(other);
        ShieldTouch s;
        s.touch(other);
        s.w.step();
        EXPECT_FALSE(s.car->cancelSCAAttack);
        EXPECT_TRUE(s.crashes().empty());
    }
}

// [SECTION] Shipped content
TEST(EnemyAttackContent, EnemyShotsMeetOnlyThePlayerAndTheSceneryAndEveryUnitIsArmed)
{
    std::string error;
    platform::Services services;
    ASSERT_TRUE(platform::load_project_layers(GW_SOURCE_DIR "/assets/project.json",
                                              services.layers(), error))
        << error;
    const platform::LayerSettings& layers = services.layers();
    platform::World world{services};
    platform::AssetLibrary assets{GW_SOURCE_DIR "/assets"};
    std::vector<std::string> errors;
    for (const char* name :
         {"projectile_enemy_pistol", "projectile_enemy_rifle", "projectile_enemy_machine_gun"})
    {
        SCOPED_TRACE(name);
        platform::Object* shot = assets.prefab(world, name, errors);
        ASSERT_TRUE(shot) << (errors.empty() ? "" : errors[0]);
        EXPECT_EQ(layers.name(shot->layer), "EnemyBullet");
        // The layer table is asked for both sides: what a shot must hit and, below, what it must
        // pass through, which includes the enemies' own side and other shots.
        for (const char* other : {"Player", "PlayerShield", "Scenery"})
            EXPECT_TRUE(layers.collide(shot->layer, layers.layer_of(other))) << other;
        for (const char* other : {"Enemy", "Ragdoll", "Passenger", "PlayerBullet", "EnemyBullet"})
            EXPECT_FALSE(layers.collide(shot->layer, layers.layer_of(other))) << other;
    }
    // What a shipped unit must contain: how many gunman rigs, whether it has a rider, and whether
    // it has a frame that reacts to the shield.
    struct Unit
    {
        const char* name;
        int rigs;
        bool rider, frame;
    };
    constexpr Unit units[] = {
        {"enemy_car", 1, false, true},      {"enemy_car_medium", 1, false, true},
        {"enemy_van", 1, false, true},      {"enemy_jeep", 1, false, true},
        {"enemy_atv", 1, true, false},      {"enemy_bike", 0, true, false},
        {"enemy_humanoid", 1, false, false}};
    for (const Unit& u : units)
    {
        SCOPED_TRACE(u.name);
        platform::Object* unit = assets.prefab(world, u.name, errors);
        ASSERT_TRUE(unit) << (errors.empty() ? "" : errors[0]);
        std::vector<EnemyShootRigHandler*> rigs;
        unit->get_components_in_children(rigs, true);
        EXPECT_EQ(static_cast<int>(rigs.size()), u.rigs);
        for (EnemyShootRigHandler* rig : rigs)
        {
            std::vector<EnemyFireHandler*> guns;
            rig->object().get_components_in_children(guns, true);
            // Searched below each rig and not below the unit, so a unit with the right total but
            // two guns on one gunman would fail.
            EXPECT_EQ(guns.size(), 1u) << rig->object().path();
            // Three entries cover Easy, Medium and Hard, the sizes the load check asks for.
            EXPECT_EQ(rig->shootDelay.size(), 3u);
            EXPECT_EQ(rig->aimShootTime.size(), 3u);
        }
        // The rider is expected on the unit's own object, while the frame may be anywhere below
        // it.
        EXPECT_EQ(unit->get_component<BikeEnemyCharController>() != nullptr, u.rider);
        std::vector<EnemyCarFrameCollisoin*> frames;
        unit->get_components_in_children(frames, true);
        EXPECT_EQ(frames.size(), u.frame ? 1u : 0u);
    }
}

// The other shield tests call the frame directly; this one lets the physics find the contact. It
// shows that the layers, the tags and the two bodies, one kinematic and one dynamic, really lead
// to the same call.
TEST(EnemyCarFrameCollisoin, TheShieldsOwnDynamicBodyTouchesAKinematicCarsFrame)
{
    std::string error;
    HeadlessWorld w;
    // Loaded into the world's own services before the scene, because the layer numbers used below
    // get their collision rules from there.
    ASSERT_TRUE(platform::load_project_layers(GW_SOURCE_DIR "/assets/project.json",
                                              w.services.layers(), error))
        << error;
    std::string scene = kCarScene;
    // Edits the shared scene text in place. The searched text must match kCarScene exactly: if it
    // is not found, replace throws std::out_of_range and the test fails there.
    auto change = [&scene](const std::string& from, const std::string& to) {
        scene.replace(scene.find(from), from.size(), to);
    };
    // The car drives at the shield on the enemy layer; the shield sits still on its own body.
    change(R"({"name": "Car", "components": [)",
           R"({"name": "Car", "layer": 9, "transform": {"position": [-3, 0, 0]},
               "components": [{"type": "Rigidbody", "isKinematic": true},)");
    change(R"({"name": "Chassis", "tag": "EnemyCarFrame",)",
           R"({"name": "Chassis", "tag": "EnemyCarFrame", "layer": 9,)");
    change(R"({"name": "Shield", "tag": "PlayerShield"})",
           R"({"name": "Shield", "tag": "PlayerShield", "layer": 16, "components": [
               {"type": "Rigidbody", "useGravity": false, "constraints": 126},
               {"type": "SphereCollider", "radius": 0.5}]})");
    ASSERT_TRUE(w.load_text(scene)) << w.all_errors();
    w.step();
    platform::Object& car = *w.world.find("Car");
    auto& movement = *car.get_component<CarAnimationMovement>();
    // The car starts at x -3 and moves 0.05 a frame, so 120 frames would carry it 6 units, right
    // across the shield at the origin. The loop ends as soon as the contact is noticed.
    for (int f = 0; f < 120 && !movement.cancelSCAAttack; ++f)
    {
        car.transform().set_position(car.transform().position() + vec3(0.05f, 0, 0));
        w.step();
    }
    EXPECT_TRUE(movement.cancelSCAAttack);
    int crashes = 0;
    for (platform::Object* o : w.world.roots())
        crashes += o->name == "Crash(Clone)";
    // No attack is running here, yet the touch raises the flag and makes its single effect.
    EXPECT_EQ(crashes, 1);
}

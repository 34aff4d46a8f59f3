// A wave car's movement: the run-in along the road, then the glide after its target point.
#include "enemies/car_animation_movement.h"
#include "enemies/car_module_handler.h"
#include "enemies/enemy_module_handler.h"
#include "headless_world.h"
#include "platform/core/services.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/layer_mask.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace game;
using platform::vec3;

namespace
{
// A bare scene in which the car starts at the origin and its point lies at (-5, 0, 30), off to the
// side, so that driving along z and gliding along x can be told apart. The constructor already
// sends the car to the point, so the first step a test takes is the first frame of the run-in.
struct Car
{
    HeadlessWorld w;
    explicit Car(float scenery_speed)
    {
        // EXPECT is used because ASSERT returns from the enclosing function, which does not
        // compile in a constructor. After a failed load the lookups below would have no car to
        // find, so the printed load errors are the ones to read first.
        EXPECT_TRUE(w.load_text(R"({"objects": [
            {"name": "Parallax", "components": [{"type": "ParallaxHandler", "speedMultiplier": )" +
                                std::to_string(scenery_speed) + R"(}]},
            {"name": "Point", "id": "point", "transform": {"position": [-5, 0, 30]}},
            {"name": "Car", "components": [{"type": "CarAnimationMovement"}]}]})"))
            << w.all_errors();
        // The follow delay of 0.5 s is shorter than the 2 s run-in, which lets the first test show
        // that the run-in holds the glide back even when the delay is over.
        movement().RepositionCar(w.world.find("Point"), 0.5f);
    }
    CarAnimationMovement& movement() const
    {
        return *w.world.find("Car")->get_component<CarAnimationMovement>();
    }
    vec3 at() const { return movement().transform().position(); }
    // Steps until the run-in ends; the frame count.
    int run_in()
    {
        int frames = 0;
        // The cap keeps a run-in that never ends from hanging the test: 1000 frames come out as
        // 16.7 s, far outside the 2 s the callers check.
        while (!movement().canSetCrowdPosition && frames < 1000)
        {
            w.step();
            ++frames;
        }
        return frames;
    }
};
} // namespace

TEST(CarAnimationMovement, RunsInForTwoSecondsThenGlidesToItsPoint)
{
    Car car(1);
    car.w.step(60);
    EXPECT_EQ(car.at().x, 0) << "the run-in only drives along the road, past the follow delay";
    // The margin of 0.3 is a little over one frame of travel, 15 / 60 = 0.25, so a start that is a
    // frame early or late still passes.
    EXPECT_NEAR(car.at().z, 15 * 58 / 60.0f, 0.3f);
    // The 60 frames stepped above belong to the run-in too, so they are added to what is left of
    // it.
    int frames = 60 + car.run_in();
    EXPECT_NEAR(frames / 60.0f, 2, 0.06f);
    EXPECT_NEAR(car.at().z, 30, 0.3f) << "15 units a second for 2 s";
    // The frame that ends the run-in may already hold one follow step, which moves x by a
    // twentieth of -5, or -0.25.
    EXPECT_GT(car.at().x, -0.3f) << "at most the first follow step";
    vec3 before = car.at();
    car.w.step();
    EXPECT_NEAR(car.at().x, before.x + 0.05f * (-5 - before.x), 1e-4f) << "a twentieth a frame";
    // Each step leaves 95% of the gap, so after 200 steps about 0.000035 of it remains: under
    // 0.0002 of the 5 units in x.
    car.w.step(200);
    EXPECT_NEAR(car.at().x, -5, 1e-3f);
    EXPECT_NEAR(car.at().z, 30, 1e-3f);
}

// With a scenery speed of 0 the car covers no road, yet the run-in has to end by its timer. If it
// waited for distance instead, canSetCrowdPosition would stay false and the car would never start
// to follow its point.
TEST(CarAnimationMovement, StandsStillInItsRunInWhenTheSceneryHasStopped)
{
    Car car(0);
    int frames = car.run_in();
    EXPECT_NEAR(frames / 60.0f, 2, 0.06f) << "the run-in's timer runs on";
    // The first follow step may fall on the frame that ends the run-in: a twentieth of the 30
    // units is 1.5.
    EXPECT_LE(car.at().z, 0.05f * 30 + 1e-3f) << "at most the first follow step";
    car.w.step(200);
    EXPECT_NEAR(car.at().z, 30, 1e-3f) << "then it follows its point";
}

namespace
{
// A car with a body, a flat weave (0.5 of the scale all along) and a steering curve that holds
// 2 (30 degrees), so the body's yaw and sideways motion can be read off exactly.
struct Unit
{
    HeadlessWorld w;
    // The text in `extra` is pasted inside the CarAnimationMovement object after its last field,
    // so it must start with a comma. It may repeat a field set above it, such as
    // bashTimerDifficulty; the tests that do so count on the later value winning. Equal
    // weave_rate_min and weave_rate_max take the chance out of the weave's pace.
    explicit Unit(const std::string& car_type, bool on_attack_point,
                  const std::string& difficulty = "Easy", const std::string& extra = "")
    {
        EXPECT_TRUE(w.load_text(R"({"objects": [
            {"name": "Parallax", "components": [{"type": "ParallaxHandler", "speedMultiplier": 1}]},
            {"name": "Point", "transform": {"position": [0, 0, 30]}},
            {"name": "Car", "id": "car", "components": [
                {"type": "EnemyModuleHandler", "difficulty": ")" +
                                difficulty + R"(", "carModuleHandler": "#car/CarModuleHandler"},
                {"type": "CarModuleHandler", "enemyModuleHandler": "#car/EnemyModuleHandler"},
                {"type": "CarAnimationMovement", "carType": ")" +
                                car_type + R"(", "onAttackPoint": )" +
                                (on_attack_point ? "true" : "false") +
                                R"(, "carAnimParent": "#body",
                 "carStraightMovementPatterns": [[[0, 0.5], [1, 0.5]]],
                 "movementPatternSpeeds": [20],
                 "carAttackPattern": [0, [[0, 2], [1, 2]]],
                 "bashTimerDifficulty": [3, 2, 1],
                 "tuning": {"weave_rate_min": 0.5, "weave_rate_max": 0.5})" +
                                extra + R"(}],
             "children": [{"name": "Body", "id": "body"}]}]})"))
            << w.all_errors();
        // A delay of 0 leaves the run-in as the one wait before the car follows its point.
        movement().RepositionCar(w.world.find("Point"), 0);
    }
    CarAnimationMovement& movement() const
    {
        return *w.world.find("Car")->get_component<CarAnimationMovement>();
    }
    platform::Transform& body() const { return w.world.find("Body")->transform(); }
    // Maps an angle above 180 to its negative twin, so 353 reads as -7 and can be compared with
    // the steering values directly.
    float yaw() const
    {
        float y = platform::euler_angles(body().local_rotation()).y;
        return y > 180 ? y - 360 : y;
    }
    // Steps until `done` holds or `limit` seconds pass; the seconds taken.
    template <class F> float until(F done, float limit = 20)
    {
        // `done` is tested before each step, so a condition that already holds costs no frame and
        // gives 0. When it never holds, the result is about `limit`, which callers catch by
        // expecting less. The seconds assume 60 frames each; with another w.dt the result no
        // longer measures game time.
        int frames = 0;
        while (!done() && frames < limit * 60)
        {
            w.step();
            ++frames;
        }
        return frames / 60.0f;
    }
};
} // namespace

// Three cases separate the two conditions for a side attack: the car type and being on the attack
// point. The cases that must not attack run the full 8 s, well beyond the 3.2 s at which the first
// one does.
TEST(CarAnimationMovement, TheFirstSideAttackComesOnlyOnTheAttackPointAfterItsCountdown)
{
    struct Case
    {
        const char* type;
        bool on_point;
        bool attacks;
    } cases[] = {{"Normal", true, true}, {"OpenJeep", true, false}, {"Normal", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + (c.on_point ? " on the point" : " elsewhere"));
        Unit car(c.type, c.on_point);
        const platform::Scheduler& routines = car.w.world.scheduler();
        size_t before = 0; // routines alive the frame before the attack
        // The condition also keeps a record: on each frame without an attack it stores the routine
        // count, and on the attack's frame it returns before storing. `before` therefore still
        // holds the count from one frame earlier when the loop stops.
        const float t = car.until(
            [&] {
                if (car.movement().isSCA)
                    return true;
                before = routines.live_count();
                return false;
            },
            8);
        if (c.attacks)
        {
            EXPECT_NEAR(t, 3.2f, 0.06f) << "2 s run-in, then 1.2 s on the point";
            EXPECT_EQ(routines.live_count(), before + 1) << "one side attack routine";
        }
        else
            EXPECT_FALSE(car.movement().isSCA);
    }
}

// The countdown must pause rather than restart when the car is off its point. Half a second of the
// 1.2 s is used up, leaving 0.7 s; two seconds away must not change that, and back on the point
// the attack comes after just those 0.7 s.
TEST(CarAnimationMovement, LeavingTheAttackPointHoldsTheCountdown)
{
    Unit car("Normal", true);
    car.until([&] { return car.movement().canSetCrowdPosition; });
    car.w.step(30);
    car.movement().onAttackPoint = false;
    const float held = car.movement().timerSCA;
    EXPECT_NEAR(held, 0.7f, 0.05f);
    car.w.step(120);
    EXPECT_FALSE(car.movement().isSCA);
    // Compared without a margin in time, because a held timer may not lose even one frame.
    EXPECT_FLOAT_EQ(car.movement().timerSCA, held);
    car.movement().onAttackPoint = true;
    EXPECT_NEAR(car.until([&] { return car.movement().isSCA; }), held, 0.05f);
}

// One frame adds 0.1 × 0.5 = 0.05 to animTime. From 0.97 that gives 1.02, which is past the end
// and starts over at 0, not at the surplus 0.02. From 0.95 it gives 1.0, which is still allowed to
// stand.
TEST(CarAnimationMovement, TheWeavePhaseStartsOverPastItsEnd)
{
    struct Case
    {
        float before, after;
    } cases[] = {{0.97f, 0}, {0.9f, 0.95f}, {0.95f, 1.0f}, {0, 0.05f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.before);
        Unit car("Normal", false);
        // Six times the usual frame, so that one step moves the phase far enough to tell the cases
        // apart.
        car.w.dt = 0.1;
        car.until([&] { return car.movement().canSetCrowdPosition; });
        // Set only after the run-in, so that the single step below is the only one that acts on
        // the chosen phase.
        car.movement().animTime = c.before;
        car.w.step();
        EXPECT_NEAR(car.movement().animTime, c.after, 1e-5f) << "frame delta 0.1 times r = 0.5";
    }
}

// Follows the steering through three stages: the value set in the data, the run-in that leaves it
// alone, and the weave that takes over. The steering of -7 is unlike anything the weave produces,
// so a weave that began too early would show.
TEST(CarAnimationMovement, TheBodyYawsTowardsTheWeaveOnceTheRunInIsOver)
{
    Unit car("Normal", false, "Easy", R"(, "yEulerAngle": -7)");
    car.w.step();
    EXPECT_NEAR(car.yaw(), -7, 1e-3f) << "the body starts at its set steering";
    car.w.step(60);
    EXPECT_NEAR(car.yaw(), -7, 1e-3f) << "the run-in leaves the steering alone";
    car.until([&] { return car.movement().canSetCrowdPosition; });
    car.w.step();
    EXPECT_NEAR(car.movement().yEulerAngle, 10, 1e-4f) << "weave 0.5 times scale 20";
    // The smoothed angle starts from 0 and not from the -7 the body shows, so the first weave
    // frame gives 5 and not 1.5.
    EXPECT_NEAR(car.movement().lerpYAngle, 5, 1e-3f) << "half way from 0 to 10";
    EXPECT_NEAR(car.yaw(), car.movement().lerpYAngle, 1e-3f);
    // The gap halves on each frame, so 20 more of them shrink the remaining 5 degrees to almost
    // nothing.
    car.w.step(20);
    EXPECT_NEAR(car.yaw(), 10, 1e-3f);
    // Sideways the body eases to weave × physics step × 50 = 0.5; forwards it returns to 0.
    car.body().set_local_position({0, 0, 3});
    // Four seconds are enough for both easings to settle; the push to z 3 gives the forward one
    // something to undo.
    car.w.step(240);
    EXPECT_NEAR(car.body().local_position().x, 0.5f, 1e-3f);
    EXPECT_NEAR(car.body().local_position().z, 0, 1e-3f);
}

// Samples every frame of one whole attack, because the straightening and the widest point are both
// gone by the time it ends. Afterwards the phase, the speed and the countdown must be back in the
// state from which the next attack can start.
TEST(CarAnimationMovement, TheSideAttackSwervesPastItsReachAndPullsBack)
{
    Unit car("Normal", true, "Hard");
    car.until([&] { return car.movement().isSCA; });
    float widest = 0;
    bool straightened = false;
    car.until([&] {
        widest = std::max(widest, car.body().local_position().x);
        // The weave holds the steering at 10 before the attack, so a value under 2 can only come
        // from the straightening.
        straightened = straightened || std::abs(car.movement().yEulerAngle) < 2;
        return !car.movement().isSCA;
    });
    EXPECT_TRUE(straightened) << "the car straightens before it swerves";
    EXPECT_GT(widest, 6) << "the swerve carries the body past x 6";
    EXPECT_EQ(car.body().local_position().x, 0) << "the pull-back ends at 0";
    EXPECT_EQ(car.movement().animTime, 0);
    EXPECT_EQ(car.movement().xMoveSpeed, 1);
    EXPECT_GE(car.movement().timerSCA, 0.1f - 1e-4f) << "Hard: 1 s ± 0.9";
    EXPECT_LE(car.movement().timerSCA, 1.9f + 1e-4f);
}

TEST(CarAnimationMovement, TheNextCountdownIsDrawnAroundItsDifficultysMean)
{
    struct Case
    {
        const char* difficulty;
        float mean;
    } cases[] = {{"Easy", 3}, {"Medium", 2}, {"Hard", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        for (int seed = 1; seed <= 4; ++seed)
        {
            Unit car("Normal", true, c.difficulty);
            // Seeded before the attack, since the next countdown is drawn by the time the attack
            // is over.
            car.w.world.random().set_seed(seed);
            car.until([&] { return car.movement().isSCA; });
            car.until([&] { return !car.movement().isSCA; });
            EXPECT_GE(car.movement().timerSCA, c.mean - 0.9f - 1e-4f);
            EXPECT_LE(car.movement().timerSCA, c.mean + 0.9f + 1e-4f);
        }
    }
}

// A contact is the flag cancelSCAAttack, and its effect depends on when it is raised: before the
// attack it is forgotten, during the attack it leads straight to the pull-back. xMoveSpeed tells
// the phases apart, as it is 1 except while the car swerves.
TEST(CarAnimationMovement, AContactCutsTheSwerveShort)
{
    enum class When
    {
        BeforeTheAttack,
        Straightening,
        Swerving
    };
    for (When when : {When::BeforeTheAttack, When::Straightening, When::Swerving})
    {
        SCOPED_TRACE(static_cast<int>(when));
        Unit car("Normal", true);
        CarAnimationMovement& m = car.movement();
        if (when == When::BeforeTheAttack)
        {
            m.cancelSCAAttack = true;
            car.until([&] { return m.isSCA; });
            car.w.step(30);
            EXPECT_FALSE(m.cancelSCAAttack) << "a new attack wipes an old contact";
            EXPECT_NE(m.xMoveSpeed, 1) << "so the swerve runs";
            continue;
        }
        car.until([&] { return m.isSCA; });
        if (when == When::Swerving)
            car.until([&] { return m.xMoveSpeed != 1; });
        else
            car.w.step(2);
        m.cancelSCAAttack = true;
        car.w.step();
        EXPECT_EQ(m.xMoveSpeed, 1) << "no swerve after the contact";
        bool swerved = false;
        const float t = car.until(
            [&] {
                // Checked on each frame, because a short swerve between the contact and the end
                // would leave no trace in the final values.
                swerved = swerved || m.xMoveSpeed != 1;
                return !m.isSCA;
            },
            2);
        EXPECT_FALSE(swerved);
        EXPECT_LT(t, 1) << "the pull-back ended the attack";
        // The allowance covers a first bit of weave, which eases the body from 0 towards 0.5
        // again.
        EXPECT_LE(car.body().local_position().x, 0.05f) << "back at 0 and weaving";
    }
}

TEST(CarAnimationMovement, ANewPointReplacesTheFollowRoutine)
{
    Unit car("Normal", false);
    CarAnimationMovement& m = car.movement();
    platform::Object& second = car.w.world.create_object("Second");
    second.transform().set_position({8, 0, 40});
    // The constructor's RepositionCar has already started one follow routine, so this count
    // includes it.
    const size_t routines = car.w.world.scheduler().live_count();
    m.RepositionCar(car.w.world.find("Point"), 0.2f);
    m.RepositionCar(&second, 0.4f);
    EXPECT_EQ(car.w.world.scheduler().live_count(), routines) << "each new point stops the old";
    EXPECT_EQ(m.targetPositionPoint.get(), &second);
    EXPECT_EQ(m.delayPatternTime, 0.4f);
    car.until([&] { return m.canSetCrowdPosition; });
    const vec3 before = m.transform().position();
    car.w.step();
    // Two routines running side by side would close 1 - 0.95 × 0.95 = 0.0975 of the gap in a frame
    // instead of 0.05.
    EXPECT_NEAR(m.transform().position().x, before.x + 0.05f * (8 - before.x), 1e-4f)
        << "one follow step a frame, towards the second point";
    EXPECT_NEAR(m.transform().position().z, before.z + 0.05f * (40 - before.z), 1e-4f);
}

// The shipped car templates: sent to the attack point they attack after the run-in and the first
// countdown, and their steering curve carries the body past the swerve's reach.
TEST(CarAnimationMovement, TheShippedCarsSwerveFromTheAttackPoint)
{
    // Unlike the scenes above, this one reads the timings from the car's own tuning and compares
    // against those, so a changed template does not need new numbers here.
    for (const char* prefab : {"enemy_car", "enemy_car_medium"})
    {
        SCOPED_TRACE(prefab);
        platform::Services services;
        platform::World world{services};
        platform::AssetLibrary assets{GW_SOURCE_DIR "/assets"};
        std::string layer_error;
        // The layers are loaded before the scene is built, and a failure stops the test, because
        // nothing after it would mean much.
        ASSERT_TRUE(platform::load_project_layers(GW_SOURCE_DIR "/assets/project.json",
                                                  services.layers(), layer_error))
            << layer_error;
        std::vector<std::string> errors;
        // The entry adds to the prefab by name: it gives the Body child an id so that
        // carAnimParent can refer to it. The car starts 30 units behind its point.
        ASSERT_TRUE(assets.build_scene_text(world, std::string(R"({"objects": [
            {"name": "BashPoint", "transform": {"position": [-3, 0, 3]}},
            {"prefab": ")") + prefab + R"(", "transform": {"position": [-3, 0, -27]},
             "children": [{"name": "Body", "id": "body"}],
             "components": [{"type": "CarAnimationMovement", "carAnimParent": "#body"}]}]})",
                                            "road.json", errors))
            << (errors.empty() ? "" : errors[0]);
        platform::Object* car =
            world.find(std::string(prefab) == "enemy_car" ? "EnemyCar" : "EnemyCarMedium");
        ASSERT_TRUE(car);
        auto* unit = car->get_component<EnemyModuleHandler>();
        auto* m = car->get_component<CarAnimationMovement>();
        // The order goes through the unit and not straight to the movement, so the hand-over
        // between the two components is tested as well.
        unit->RepositionModule(world.find("BashPoint"), 0);
        ASSERT_TRUE(m->onAttackPoint);
        ASSERT_TRUE(m->carAnimParent);
        int frames = 0;
        while (!m->isSCA && frames < 600)
        {
            world.frame(1.0 / 60);
            ++frames;
        }
        EXPECT_NEAR(frames / 60.0f, m->tuning.run_in_seconds + m->tuning.first_attack_delay, 0.06f);
        float widest = 0;
        frames = 0;
        while (m->isSCA && frames < 600)
        {
            world.frame(1.0 / 60);
            widest = std::max(widest, m->carAnimParent->transform().local_position().x);
            ++frames;
        }
        EXPECT_GT(widest, m->tuning.swerve_reach);
        EXPECT_LT(frames / 60.0f, 3) << "the attack is over within a few seconds";
        // Guards the indexing on the next line, which would read past the list if the template had
        // no entry for its difficulty.
        ASSERT_GT(m->bashTimerDifficulty.size(), static_cast<size_t>(unit->difficulty));
        const float mean = m->bashTimerDifficulty[static_cast<size_t>(unit->difficulty)];
        EXPECT_GE(m->timerSCA, mean - m->tuning.bash_spread - 1e-4f);
        EXPECT_LE(m->timerSCA, mean + m->tuning.bash_spread + 1e-4f);
        EXPECT_NEAR(car->transform().position().z, 3, 0.1f) << "it reached its point";
    }
}

// Each case takes away one thing the attack needs. The car must report it by the field's name,
// finish the attack and still draw a next countdown. With one entry [2] on Hard the mean is that
// 2; the other cases keep Hard's usual 1.
TEST(CarAnimationMovement, AnIncompleteTemplateIsReportedAndTheAttackStillEnds)
{
    struct Case
    {
        const char* extra;
        const char* field;
        float countdown_mean;
        int anim_index; // set after loading: data past the list is refused at load
    } cases[] = {
        {R"(, "bashTimerDifficulty": [2])", "bashTimerDifficulty", 2, 0},
        {R"(, "carAttackPattern": [0])", "carAttackPattern", 1, 0},
        {"", "animIndex", 1, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        Unit car("Normal", true, "Hard", c.extra);
        CarAnimationMovement& m = car.movement();
        m.animIndex = c.anim_index;
        car.until([&] { return m.isSCA; }, 5);
        // An attack that never ended would make until() return about 5, so the limit of 3 catches
        // it.
        EXPECT_LT(car.until([&] { return !m.isSCA; }, 5), 3) << "the attack ends";
        EXPECT_GE(m.timerSCA, c.countdown_mean - 0.9f - 1e-4f);
        EXPECT_LE(m.timerSCA, c.countdown_mean + 0.9f + 1e-4f);
        bool reported = false;
        for (const platform::Fault& f : car.w.world.faults())
            reported = reported || f.text.find(c.field) != std::string::npos;
        EXPECT_TRUE(reported) << "a fault names " << c.field;
    }
}

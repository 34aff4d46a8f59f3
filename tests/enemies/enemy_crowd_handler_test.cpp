// The wave spawner on small scenes built in code: scripted then random waves, target points and the
// close-up, the next wave from the last kill, experience and kills, and the position queries.
#include "enemies/bike_enemy_module_handler.h"
#include "enemies/car_animation_movement.h"
#include "enemies/car_module_handler.h"
#include "enemies/enemy_crowd_handler.h"
#include "enemies/enemy_module_handler.h"
#include "flow/game_manager.h"
#include "game_world.h"
#include "headless_world.h"
#include "platform/data/settings_store.h"
#include "player/camera_movement.h"
#include "progression/xp_manager.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace game;
using platform::vec3;
using Unit = platform::Ref<EnemyModuleHandler>;

// Notes the kills and experience counted when its unit is created.
class KillProbe final : public platform::Component
{
public:
    // The value -1 means awake has not run, which a reader can tell apart from a real count of 0.
    int kills_at_awake = -1, xp_at_awake = -1;

private:
    // Reads both singletons at the moment of creation, so the managers must already exist when a
    // unit carrying this probe wakes.
    void awake() override
    {
        kills_at_awake = GameManager::instance->enemyKillCount;
        xp_at_awake = XpManager::instance->tempXpHolder;
    }
};

GW_COMPONENT(KillProbe) {}

// Has external linkage, outside the unnamed namespace below, so that code elsewhere can call it.
// It has to run before a scene is loaded, because the bike template names KillProbe as a component
// type.
void register_enemy_crowd_handler_test_types()
{
    GW_REGISTER(KillProbe);
}

namespace
{
// An inactive unit in the scene that the spawner copies: a car (its movement of `car_type`) or a
// bike, its module health in the child "Body".
std::string unit_template(const std::string& id, const std::string& kind, float health,
                          const std::string& car_type = "Normal")
{
    // The fragment starts inside the EnemyModuleHandler object opened in the return statement
    // below, so its first closing brace ends that object and the rest are sibling components. For
    // id "Car" the reference reads "#Car/CarModuleHandler". Any kind other than "Bike" takes the
    // car branch, and only bikes carry the KillProbe.
    std::string hub = kind == "Bike"
                          ? R"("bikeModuleHandler": "#)" + id + R"(/BikeEnemyModuleHandler"},
                               {"type": "BikeEnemyModuleHandler"}, {"type": "KillProbe"},)"
                          : R"("carModuleHandler": "#)" + id + R"(/CarModuleHandler"},
                               {"type": "CarModuleHandler", "carAnimationMovement": "#)" +
                                id + R"(/CarAnimationMovement"},
                               {"type": "CarAnimationMovement", "bashTimerDifficulty": [3],
                                "carType": ")" +
                                car_type + "\"},";
    // The child's id is the template id plus "Body", such as "CarBody", which keeps the health
    // references of the three templates apart. std::to_string writes six decimals, so 150.9f is
    // written as 150.899994 and still has 150 as its whole part.
    return R"({"name": ")" + id + R"(", "id": ")" + id + R"(", "active": false, "components": [
        {"type": "EnemyModuleHandler", "enemyModule": ")" +
           kind + "\", " + hub + R"(
        {"type": "DestructionModuleHandler", "moduleHealthHandler": "#)" +
           id + R"(Body/DMPartDamageHandler"}],
      "children": [{"name": "Body", "id": ")" +
           id + R"(Body", "components": [{"type": "HealthHandler", "startHealth": )" +
           std::to_string(health) + R"(}, {"type": "DMPartDamageHandler", "healthHandler": "#)" +
           id + R"(Body/HealthHandler"}]}]})";
}

// `n` point objects "<prefix>0".. along x at z; the one at `bash` is named "BashPoint".
std::string points(const std::string& prefix, int n, float z, int bash, std::string& entries)
{
    // Two outputs are built together: the objects go into `entries`, each with a trailing comma,
    // and the returned text is the JSON list of references to them. Because of that comma, the
    // caller must put another object after `entries`.
    std::string refs;
    for (int i = 0; i < n; ++i)
    {
        std::string id = prefix + std::to_string(i);
        // Only the name changes at the attack slot; the id stays unique, so a reference such as
        // "#SidePT1" leads to the object whose path is "/BashPoint". A `bash` of -1 matches no
        // index and renames nothing.
        std::string name = i == bash ? "BashPoint" : id;
        entries += R"({"name": ")" + name + R"(", "id": ")" + id +
                   R"(", "transform": {"position": [)" + std::to_string(i * 10) + ", 0, " +
                   std::to_string(z) + "]}},";
        refs += (refs.empty() ? "\"#" : ", \"#") + id + "\"";
    }
    return "[" + refs + "]";
}

// Views: side (common, Pattern1 with its attack point at slot 1, Pattern2), back (common).
// Templates by vehicle type: 0 car (150.9 health), 1 open jeep (40), 2 bike (30).
std::string scene(const std::string& waves)
{
    std::string entries;
    // Start points lie 30 behind their target points in z: SideC targets are at z 0 and its starts
    // at -30, BackC targets at 20 and its starts at -10. Each call also appends its points to
    // `entries`, so all patterns must be built before the final text is joined.
    auto pattern = [&](const std::string& name, int n, float z, int bash) {
        std::string starts = points(name + "S", n, z - 30, -1, entries);
        std::string targets = points(name + "T", n, z, bash, entries);
        return R"({"startPosPoints": )" + starts + R"(, "targetPosPoints": )" + targets + "}";
    };
    // The order matters: a wave's "common", "Pattern1" and "Pattern2" are expected to select
    // SideC, SideP and SideQ by their place in this list. Three points per side pattern and six in
    // the back one also cap how many units a wave can hold there.
    std::string side = pattern("SideC", 3, 0, -1) + ", " + pattern("SideP", 3, 5, 1) + ", " +
                       pattern("SideQ", 3, 10, -1);
    std::string back = pattern("BackC", 6, 20, -1);
    // The single experience threshold of 1000000 is far above what these tests earn, so the
    // running total can be compared directly. The position of each template in enemyList is its
    // vehicle type, so reordering that list changes which unit a wave type produces.
    return R"({"objects": [
        {"name": "Game", "components": [{"type": "GameManager"}]},
        {"name": "Xp", "components": [{"type": "XpManager", "xpCountByLevel": [1000000]}]},
        {"name": "V0", "id": "v0"}, {"name": "V1", "id": "v1"},
        {"name": "Cam", "components": [{"type": "CameraMovement", "cameraRefs": ["#v0", "#v1"]}]},
        )" +
           unit_template("Car", "Car", 150.9f) + ", " +
           unit_template("Jeep", "Car", 40, "OpenJeep") + ", " + unit_template("Bike", "Bike", 30) +
           ", " + entries + R"(
        {"name": "Waves", "components": [{"type": "EnemyCrowdHandler",
            "enemyList": ["#Car", "#Jeep", "#Bike"],
            "viewViseWavePositionPatterns": [{"Name": "Side", "wavePatternModuleDatas": [)" +
           side + R"(]}, {"Name": "Back", "wavePatternModuleDatas": [)" + back + R"(]}],
            "waveDatas": [)" +
           waves + "]}]}]}";
}

// `types` is raw JSON list content, quotes included, so an empty string gives a wave with an empty
// list.
std::string wave(const std::string& types, const std::string& view = "LeftView",
                 const std::string& pattern = "common")
{
    return R"({"enemyTypes": [)" + types + R"(], "viewType": ")" + view +
           R"(", "positionPattern": ")" + pattern + "\"}";
}

struct Waves
{
    HeadlessWorld w{"waves"};
    // Uses EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor. After the single default frame the first scripted wave is standing and the
    // tests can read it at once.
    explicit Waves(const std::string& waves, int frames = 1)
    {
        EXPECT_TRUE(w.load_text(scene(waves))) << w.all_errors();
        w.step(frames);
    }
    EnemyCrowdHandler& spawner() const { return *EnemyCrowdHandler::instance; }
    // This is the spawner's own list, not a copy: it shrinks with each removal, holds the next
    // wave after the last one, and a test may write to it.
    std::vector<Unit>& units() const { return spawner().enemyModuleHandlers; }
    int kills() const { return GameManager::instance->enemyKillCount; }
    int xp() const { return XpManager::instance->tempXpHolder; }
    // The template a unit was copied from ("Car", "Jeep", "Bike").
    static std::string kind(const Unit& u)
    {
        // Cuts the copy's name at the first '('; a name without one is returned whole, since
        // substr accepts npos as a length.
        std::string n = u->object().name;
        return n.substr(0, n.find('('));
    }
    static std::string target(const Unit& u)
    {
        // Cars and bikes keep their target and delay in different components, so the module type
        // decides where to look. Both give the same form, for example "/SideCT1 1.500000": the
        // point's path, then the delay with six decimals.
        if (u->enemyModule == EnemyModuleHandler::EnemyModuleType::Bike)
        {
            const BikeEnemyModuleHandler& b = *u->bikeModuleHandler;
            return b.targetPositionPoint->path() + " " + std::to_string(b.delayPatternTime);
        }
        CarAnimationMovement& m = *u->carModuleHandler->carAnimationMovement;
        return m.targetPositionPoint->path() + " " + std::to_string(m.delayPatternTime);
    }
    static vec3 at(const Unit& u) { return u->transform().position(); }
    void kill_wave()
    {
        // Works on a copy because every removal changes the live list, and the last one fills it
        // with the next wave. Looping over the live list would use invalid iterators and could
        // kill the new units too.
        std::vector<Unit> wave = units();
        for (Unit& u : wave)
            u->RemoveModuleFromCrowd();
    }
    std::vector<std::string> spawner_faults() const
    {
        std::vector<std::string> out;
        for (const platform::Fault& f : w.world.faults())
            if (f.text.find("EnemyCrowdHandler") != std::string::npos)
                out.push_back(f.text);
        return out;
    }
};
} // namespace

TEST(EnemyCrowdHandler, ScriptedWavesComeFirstThenRandomOnes)
{
    Waves f(wave(R"("PoliceCarEasy", "BikeEasy")") + ", " +
            wave(R"("PoliceCarMedium", "PoliceCarEasy", "PoliceCarEasy")", "BackView"));
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(f.spawner_faults().empty()) << f.spawner_faults().front();
    // Wave 0: templates 0 and 2 at start points 0 and 1, sent to target points 0 and 1.
    ASSERT_EQ(f.units().size(), 2u);
    EXPECT_EQ(Waves::kind(f.units()[0]), "Car");
    EXPECT_EQ(Waves::kind(f.units()[1]), "Bike");
    EXPECT_EQ(Waves::at(f.units()[0]), vec3(0, 0, -30));
    EXPECT_EQ(Waves::at(f.units()[1]), vec3(10, 0, -30));
    // The delay is the slot number plus 0.5, so slot 0 waits 0.5 and slot 1 waits 1.5.
    EXPECT_EQ(Waves::target(f.units()[0]), "/SideCT0 0.500000");
    EXPECT_EQ(Waves::target(f.units()[1]), "/SideCT1 1.500000");
    // The number is already 1 while wave 0 stands, as it counts the waves built so far.
    EXPECT_EQ(f.spawner().waveNumber, 1);

    // No frame is stepped afterwards: the next wave has to be in the list as soon as the last
    // removal returns.
    f.kill_wave();
    ASSERT_EQ(f.units().size(), 3u);
    EXPECT_EQ(Waves::kind(f.units()[0]), "Jeep");
    EXPECT_EQ(f.spawner().currentViewType, EnemyCrowdHandler::ViewType::BackView);
    // Slot 2 gives x = 2 * 10, and the back pattern's starts give z = 20 - 30.
    EXPECT_EQ(Waves::at(f.units()[2]), vec3(20, 0, -10));
    EXPECT_EQ(Waves::target(f.units()[2]), "/BackCT2 2.500000");

    // Every later wave is random: the common pattern, 2 or 3 units in the side view, 3 to 6 in the
    // back view, any template.
    std::set<size_t> side_sizes, back_sizes;
    std::set<std::string> kinds;
    // Starts with the two units of wave 0, which are already dead.
    int killed = 2;
    for (int n = 2; n < 40; ++n)
    {
        SCOPED_TRACE(n);
        // The size must be added before the kill, since afterwards the list holds the next wave.
        // On the first pass the three units of wave 1 raise the total from 2 to 5.
        killed += static_cast<int>(f.units().size());
        f.kill_wave();
        EXPECT_EQ(f.kills(), killed) << "one kill per unit";
        EXPECT_EQ(f.spawner().waveNumber, n + 1);
        EXPECT_EQ(f.spawner().currentPositionPattern, EnemyCrowdHandler::PositionPattern::common);
        bool back = f.spawner().currentViewType == EnemyCrowdHandler::ViewType::BackView;
        (back ? back_sizes : side_sizes).insert(f.units().size());
        for (const Unit& u : f.units())
            kinds.insert(Waves::kind(u));
    }
    // Comparing whole sets checks both directions: a size outside the range fails, and so does a
    // size that never came up in the 38 random waves.
    EXPECT_EQ(side_sizes, (std::set<size_t>{2, 3}));
    EXPECT_EQ(back_sizes, (std::set<size_t>{3, 4, 5, 6}));
    EXPECT_EQ(kinds, (std::set<std::string>{"Car", "Jeep", "Bike"}));
}

TEST(EnemyCrowdHandler, ADroppedUnitClosesUpOnlyInTheSidePatternOne)
{
    struct Case
    {
        const char* view;
        const char* pattern;
        const char* b_target; // where the second and third units follow after the first is gone
        const char* c_target;
    };
    // In the first row the second unit moves from slot 1 to slot 0 and the third from slot 2 to
    // the attack point, each taking the delay of its new slot. In the other rows both keep the
    // slots they started with.
    constexpr Case cases[] = {{"LeftView", "Pattern1", "/SidePT0 0.500000", "/BashPoint 1.500000"},
                              {"LeftView", "common", "/SideCT1 1.500000", "/SideCT2 2.500000"},
                              {"LeftView", "Pattern2", "/SideQT1 1.500000", "/SideQT2 2.500000"},
                              {"BackView", "common", "/BackCT1 1.500000", "/BackCT2 2.500000"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.view) + " " + c.pattern);
        Waves f(wave(R"("PoliceCarEasy", "PoliceCarEasy", "PoliceCarEasy")", c.view, c.pattern));
        // The references are taken before the removal because the list indices shift after it.
        Unit a = f.units()[0], b = f.units()[1], cc = f.units()[2];
        a->RemoveModuleFromCrowd();
        ASSERT_EQ(f.units().size(), 2u);
        EXPECT_EQ(f.units()[0], b);
        EXPECT_EQ(Waves::target(b), c.b_target);
        EXPECT_EQ(Waves::target(cc), c.c_target);
    }
}

TEST(EnemyCrowdHandler, OnlyANormalCarOnTheBashPointAttacks)
{
    // Pattern1 has its attack point at slot 1.
    Waves f(wave(R"("PoliceCarEasy", "PoliceCarMedium", "PoliceCarEasy")", "LeftView", "Pattern1"));
    // Valid for car units only, as the bike template sets no carModuleHandler.
    auto attacks = [](const Unit& u) {
        return u->carModuleHandler->carAnimationMovement->onAttackPoint;
    };
    Unit a = f.units()[0], jeep = f.units()[1], c = f.units()[2];
    EXPECT_EQ(Waves::target(jeep), "/BashPoint 1.500000");
    EXPECT_FALSE(attacks(jeep)) << "an open jeep never attacks";
    EXPECT_FALSE(attacks(a));
    // Removing the middle unit moves only the one behind it: `c` goes from slot 2 to slot 1 while
    // `a` stays on slot 0.
    jeep->RemoveModuleFromCrowd();
    EXPECT_EQ(Waves::target(c), "/BashPoint 1.500000");
    EXPECT_TRUE(attacks(c));
    a->RemoveModuleFromCrowd();
    EXPECT_EQ(Waves::target(c), "/SidePT0 0.500000");
    EXPECT_FALSE(attacks(c)) << "a car moved off the point loses the flag";
}

TEST(EnemyCrowdHandler, TheLastKillBuildsTheNextWaveBeforeItIsPaid)
{
    // The first wave has a single unit, so its first removal is also its last and triggers the
    // next wave.
    Waves f(wave(R"("PoliceCarEasy")") + ", " + wave(R"("BikeEasy")", "BackView"));
    f.units()[0]->RemoveModuleFromCrowd();
    ASSERT_EQ(f.units().size(), 1u);
    EXPECT_EQ(Waves::kind(f.units()[0]), "Bike");
    // The bike was created inside the call, before the car's kill and experience were counted.
    KillProbe& probe = *f.units()[0]->get_component<KillProbe>();
    // A 0 shows two things: awake did run, or this would be -1, and it ran before the kill was
    // counted, or this would be 1.
    EXPECT_EQ(probe.kills_at_awake, 0);
    EXPECT_EQ(probe.xp_at_awake, 0);
    EXPECT_EQ(f.kills(), 1);
    EXPECT_EQ(f.xp(), 150);
    // The wave is already a back view one, but the camera still shows the old view until its delay
    // has passed.
    EXPECT_EQ(CameraMovement::instance->cameraViewIndex, 0);
    f.w.step(40); // the new wave's view, half a second after it was asked for
    EXPECT_EQ(CameraMovement::instance->cameraViewIndex, 1);
}

TEST(EnemyCrowdHandler, ExperienceAndKillAreCountedOncePerUnit)
{
    Waves f(wave(R"("PoliceCarEasy", "PoliceCarMedium")"));
    Unit car = f.units()[0], jeep = f.units()[1];
    struct Step
    {
        Unit unit;
        int kills, xp;
    };
    // The rows run in order on one world, so the totals are cumulative: the jeep's 40 health
    // brings 150 to 190. Its removal also empties the wave and brings in the next one, which the
    // check after the loop depends on.
    const Step steps[] = {{car, 1, 150}, // start health 150.9 pays 150
                          {car, 1, 150}, // the second report of the same unit
                          {nullptr, 1, 150},
                          {jeep, 2, 190}};
    for (const Step& s : steps)
    {
        if (s.unit)
            s.unit->RemoveModuleFromCrowd();
        else
            f.spawner().RemoveEnemyFromCrowd(nullptr);
        EXPECT_EQ(f.kills(), s.kills);
        EXPECT_EQ(f.xp(), s.xp);
    }
    // A unit of an earlier wave is not in the new list: nothing is paid for it.
    jeep->RemoveModuleFromCrowd();
    EXPECT_EQ(f.kills(), 2);
}

TEST(EnemyCrowdHandler, PositionQueriesFindTheNearestUnitOnlyFromTheFirst)
{
    Waves f(wave(R"("PoliceCarEasy", "PoliceCarEasy", "PoliceCarEasy")"));
    struct Case
    {
        std::vector<float> distances; // along x from the origin, in list order
        float expected;               // x of the answer; 0 for the zero vector
    };
    // In the first case the leading unit at 12 is out of range, so the answer is zero although
    // another stands at 4. With 8 in front, the search goes on to the nearer 4. A unit at exactly
    // 10 does not count, so the range is exclusive.
    const Case cases[] = {{{12, 4, 6}, 0}, {{8, 4, 6}, 4}, {{10}, 0}, {{3, 3, 9}, 3}, {{}, 0}};
    std::vector<Unit> all = f.units();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distances.size());
        // Edits the live list directly, so units are left out without being killed and no new wave
        // is started. `all` keeps references to the three units for the next case.
        f.units().assign(all.begin(), all.begin() + static_cast<long>(c.distances.size()));
        for (size_t i = 0; i < c.distances.size(); ++i)
            all[i]->transform().set_position(vec3(c.distances[i], 0, 0));
        EXPECT_EQ(f.spawner().GetEnemyPosForAttack(vec3(0), 10), vec3(c.expected, 0, 0));
    }
    // The last case left the list empty, which this check relies on.
    EXPECT_EQ(f.spawner().GetEnemyPosForAttack(), vec3(0)) << "an empty wave";
    f.units() = all;
    // Units 0 and 2 still have z 0 from the cases above, so z 3 marks unit 1 and the picks can
    // show just two different z values.
    all[1]->transform().set_position(vec3(1, 2, 3));
    std::set<float> seen;
    // Sixty draws make it very unlikely that an even pick among three units misses one of the two
    // values.
    for (int i = 0; i < 60; ++i)
        seen.insert(f.spawner().GetEnemyPosForAttack().z);
    EXPECT_EQ(seen.size(), 2u) << "any unit of the wave can be picked (two share a position)";
}

TEST(EnemyCrowdHandler, WaveDataThatCannotMakeItsWavesIsRefusedAtLoad)
{
    struct Case
    {
        const char* what;
        std::string waves;
        const char* field;
    };
    // Each `field` is the tail of the expected message, after the "EnemyCrowdHandler." prefix.
    // Views are numbered from 0, so BackView is view 1, which has only the common pattern; the
    // last case asks for four units where a side pattern has three points.
    const Case cases[] = {
        {"a slot with no template", wave(R"("PoliceCarEasy", "JeepMedium")"),
         "waveDatas[0].enemyTypes[1]: JeepMedium has no template"},
        {"a None slot", wave(R"("None")"), "waveDatas[0].enemyTypes[0]: None"},
        {"an empty wave", wave(""), "waveDatas[0].enemyTypes: a scripted wave with no units"},
        {"a pattern the view lacks", wave(R"("PoliceCarEasy")", "BackView", "Pattern1"),
         "waveDatas[0].positionPattern: view 1 has no pattern Pattern1"},
        {"more units than points",
         wave(R"("PoliceCarEasy", "PoliceCarEasy", "PoliceCarEasy", "PoliceCarEasy")"),
         "waveDatas[0]: pattern common of view 0 has 3 points for 4 units"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Uses the bare world instead of Waves, whose constructor expects the load to succeed.
        HeadlessWorld w;
        EXPECT_FALSE(w.load_text(scene(c.waves)));
        // Searches for the message as a substring, so other errors reported by the same load do
        // not matter.
        EXPECT_NE(w.all_errors().find(std::string("EnemyCrowdHandler.") + c.field),
                  std::string::npos)
            << w.all_errors();
    }
}

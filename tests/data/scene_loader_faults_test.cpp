// Data files the game is given can be wrong in any way: each fault is a refusal naming the file,
// the object and the field, nothing half-built stays, and nothing ends the process.
#include "headless_world.h"
#include "scenario/game_run.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace platform;

namespace
{
// Four is the smallest length the weapon lists accept, one entry for each weapon number 0 to 3.
// Each entry has a single value and no level of its own.
const std::string kFour = R"([{"ValueByLevel": [1]}, {"ValueByLevel": [1]},
                              {"ValueByLevel": [1]}, {"ValueByLevel": [1]}])";

// An upgrade table in the shipped shape, with the three gun lists given.
std::string upgrades(const std::string& damage, const std::string& intervals,
                     const std::string& speeds)
{
    // Builds a list of ten empty records. The comma goes before each one but the first, since JSON
    // allows no trailing comma.
    std::string powers = "[";
    for (int i = 0; i < 10; ++i)
        powers += std::string(i ? "," : "") + "{}";
    powers += "]";
    // The arguments are pasted in as raw JSON, so a case can pass any list, even an empty or
    // uneven one. The other fields keep valid values, which leaves the pasted list as the single
    // cause of a refusal.
    return R"({"objects": [{"name": "A", "components": [{"type": "WeaponUpgradesData",
        "powerLevels": )" +
           powers + R"(, "WeaponDamageLevelData": )" + damage +
           R"(, "WeaponTimeToShootLevelDatas": )" + intervals + R"(, "WeaponSpeedLevelDatas": )" +
           speeds + R"(, "powerupTimers": )" + kFour + R"(, "powerupDamages": )" + kFour + R"(,
        "shieldActiveTimers": {"ValueByLevel": [1]}, "droneCountLevels": {"ValueByLevel": [1]},
        "droneFireRate": {"ValueByLevel": [1]}, "FLBombTimer": {"ValueByLevel": [1]},
        "FLBombDamages": {"ValueByLevel": [1]}}]}]})";
}

// Wraps one component in a scene whose only object is "A", which is why the expected messages
// start their path with /A.
std::string one(const std::string& component)
{
    return R"({"objects": [{"name": "A", "components": [)" + component + "]}]}";
}
} // namespace

// Loads a valid table first, then the faulty scenes. Without that first check, a fault in the
// shared text of upgrades() could refuse the table cases for the wrong reason.
TEST(LoaderFaults, TheRulesTheGameReliesOnAreCheckedAtLoad)
{
    // The shipped shape passes: the cases below differ from it in one place each.
    {
        HeadlessWorld w;
        EXPECT_TRUE(w.load_text(upgrades(kFour, kFour, kFour))) << w.all_errors();
    }
    struct Case
    {
        const char* name;
        // A std::string, not a pointer, because one() and upgrades() build the text at run time
        // and the case has to own it.
        std::string scene;
        const char* expect; // in one of the messages
    };
    // The indexes in the messages count from 0. With "level": 2 and the values [1, 2], the valid
    // levels are 0 and 1, so 2 is a bad index. In the speed case, entry 1 has three intervals
    // (0.15, 0.12, 0.1) but two speeds (60, 66), which gives "has 2 values for the 3 levels". A
    // null in a list still counts as an entry: [null] is one camera, short of the two needed,
    // while [null, null] in the health bars is refused at entry 0 for being null.
    const Case cases[] = {
        {"a range rule on a record inside a list",
         one(R"({"type": "GameManager", "unlockSequenceDatas": [{"targetKillCount": 5},
                {"targetKillCount": -5}]})"),
         "inline.json: /A: GameManager.unlockSequenceDatas[1].targetKillCount: value -5 is below "
         "the minimum 0"},
        {"a manoeuvre curve the car reaches for is missing",
         R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "PlayerCarController",
             "playerCarFrameTransform": "#a", "carAttackPattern": [0, 0, 0, 0, 0]}]}]})",
         "/A: PlayerCarController.carAttackPattern: needs at least 6 entries, has 5"},
        {"a car without the frame its manoeuvres move", one(R"({"type": "PlayerCarController"})"),
         "/A: PlayerCarController.playerCarFrameTransform: missing reference or value (required)"},
        {"a range rule on a record inside a record",
         one(R"({"type": "PlayerCarController", "tuning": {"straighten_rate": 2}})"),
         "/A: PlayerCarController.tuning.straighten_rate: value 2 is above the maximum 1"},
        {"an empty list the code indexes by weapon number", upgrades("[]", kFour, kFour),
         "/A: WeaponUpgradesData.WeaponDamageLevelData: needs at least 4 entries, has 0"},
        {"a level past its values",
         upgrades(R"([{"level": 2, "ValueByLevel": [1, 2]}, {"ValueByLevel": [1]},
                      {"ValueByLevel": [1]}, {"ValueByLevel": [1]}])",
                  kFour, kFour),
         "WeaponUpgradesData.WeaponDamageLevelData[0].level: bad index 2 into ValueByLevel"},
        {"a record with no values",
         upgrades(R"([{}, {"ValueByLevel": [1]},
                      {"ValueByLevel": [1]}, {"ValueByLevel": [1]}])",
                  kFour, kFour),
         "WeaponDamageLevelData[0].ValueByLevel: missing reference or value (required)"},
        {"a speed list shorter than its interval list",
         upgrades(kFour, R"([{"ValueByLevel": [1]}, {"ValueByLevel": [0.15, 0.12, 0.1]},
                             {"ValueByLevel": [1]}, {"ValueByLevel": [1]}])",
                  R"([{"ValueByLevel": [1]}, {"ValueByLevel": [60, 66]},
                      {"ValueByLevel": [1]}, {"ValueByLevel": [1]}])"),
         "/A: WeaponUpgradesData.WeaponSpeedLevelDatas[1].ValueByLevel: has 2 values for the 3 "
         "levels of WeaponTimeToShootLevelDatas[1]"},
        {"a weave rate range upside down", one(R"({"type": "CarAnimationMovement",
                  "tuning": {"weave_rate_min": 2, "weave_rate_max": 1}})"),
         "/A: CarAnimationMovement.tuning.weave_rate_min: is above weave_rate_max"},
        {"a weave pattern without its speed",
         one(R"({"type": "CarAnimationMovement", "carStraightMovementPatterns": [0, 0],
                 "movementPatternSpeeds": [1]})"),
         "CarAnimationMovement.movementPatternSpeeds: has 1 speeds for 2 "
         "carStraightMovementPatterns"},
        {"a weave pattern past the list",
         one(R"({"type": "CarAnimationMovement", "carStraightMovementPatterns": [0],
                 "movementPatternSpeeds": [1], "animIndex": 1})"),
         "CarAnimationMovement.animIndex: bad index 1 into carStraightMovementPatterns"},
        {"a gun past the four weapon numbers",
         one(R"({"type": "GunShootHandler", "weaponReferences": {"weaponNumber": 4}})"),
         "/A: GunShootHandler.weaponReferences.weaponNumber: value 4 is above the maximum 3"},
        {"a camera with one view", one(R"({"type": "CameraMovement", "cameraRefs": [null]})"),
         "/A: CameraMovement.cameraRefs: needs at least 2 entries, has 1"},
        {"a camera view without its health bar",
         one(R"({"type": "ViewHealthBars", "allViewHealthBars": [null, null]})"),
         "/A: ViewHealthBars.allViewHealthBars[0]: no health bar for camera view 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps the errors and objects of one scene out of the checks on
        // the next.
        HeadlessWorld w;
        EXPECT_FALSE(w.load_text(c.scene));
        // Searches the joined messages for a part, so a scene may report further faults without
        // failing the test. The whole text is printed on a mismatch.
        EXPECT_NE(w.all_errors().find(c.expect), std::string::npos) << w.all_errors();
        // Object A itself is well formed in these scenes and one component is at fault, yet A must
        // not stay in the world either.
        EXPECT_TRUE(w.world.roots().empty());
    }
}

// Covers values that parse but do not fit their field, numbers the parser itself rejects, and
// template names that point outside their folder.
TEST(LoaderFaults, NumbersAndNamesThatCannotBeHeldAreRefused)
{
    struct Case
    {
        const char* name;
        std::string scene; // text, or "@file" of tests/fixtures
        const char* expect;
    };
    // Where the number fails decides what the message can name. A double ends near 1.8e308, so
    // -1e999 fails in the parser and the message has the file but no field. 1e300 and 4e38 parse
    // as doubles but pass the float limit of about 3.4e38, so the object and field are named.
    // 4294967296 is 2 to the power 32: cut to 32 bits it would become 0 and could pass for a real
    // enumeration number, so the check has to come before the narrowing. The template names are
    // refused as names, in a scene, in a reference and in a template's own base.
    const Case cases[] = {
        {"beyond a double, in a scene file", "@scenes/refused_huge_number.json",
         "scenes/refused_huge_number.json: not valid JSON"},
        {"beyond a double, in a template", R"({"objects": [{"prefab": "refused_huge_number"}]})",
         "prefabs/refused_huge_number.json: not valid JSON"},
        {"beyond a double, inline",
         one(R"({"type": "ParallaxHandler", "speedMultiplier": -1e999})"),
         "inline.json: not valid JSON"},
        {"beyond a float", one(R"({"type": "ParallaxHandler", "speedMultiplier": 1e300})"),
         "/A: ParallaxHandler.speedMultiplier: number 1e+300 is beyond the range of a 32-bit "
         "float"},
        {"beyond a float, in a curve",
         one(R"({"type": "CarAnimationMovement", "carStraightMovementPatterns": [1e300],
                 "movementPatternSpeeds": [1]})"),
         "CarAnimationMovement.carStraightMovementPatterns[0]: number 1e+300 is beyond the range"},
        {"beyond a float, in a vector",
         R"({"objects": [{"name": "A", "transform": {"position": {"x": 0, "y": 4e38}}}]})",
         "/A: transform.position: number 4e+38 is beyond the range"},
        {"beyond 64 bits, into an integer",
         one(R"({"type": "DMPartDamageHandler", "childIndex": 18446744073709551615})"),
         "DMPartDamageHandler.childIndex: number 18446744073709551615 does not fit a 32-bit "
         "integer"},
        {"an enumeration number that would wrap",
         one(R"({"type": "HealthHandler", "healthStat": 4294967296})"),
         "HealthHandler.healthStat: no HealthStat has the number 4294967296"},
        {"a template name leaving its folder", R"({"objects": [{"prefab": "../scenes/derived"}]})",
         "bad template name \"../scenes/derived\""},
        {"an absolute template name", R"({"objects": [{"prefab": "/etc/passwd"}]})",
         "bad template name \"/etc/passwd\""},
        {"a template reference leaving its folder",
         one(R"({"type": "ParticleManager", "coin": "prefab:../scenes/derived"})"),
         "bad template name \"..\""},
        {"a base leaving its folder", R"({"objects": [{"prefab": "refused_base_outside"}]})",
         "bad template name \"../scenes/derived\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HeadlessWorld w;
        // A leading '@' selects a fixture file and substr(1) drops the mark:
        // "@scenes/refused_huge_number.json" loads "scenes/refused_huge_number.json". Other text
        // is loaded inline, and its messages call it inline.json.
        const bool ok = c.scene[0] == '@' ? w.load(c.scene.substr(1)) : w.load_text(c.scene);
        EXPECT_FALSE(ok);
        EXPECT_NE(w.all_errors().find(c.expect), std::string::npos) << w.all_errors();
        EXPECT_TRUE(w.world.roots().empty());
    }
}

// The build list is read by AssetLibrary alone, so this test needs a folder on disk but no world.
TEST(LoaderFaults, BuildListFaultsAreRefused)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expect;
    };
    // The first list has a usable scene name next to the bad number, so it also shows that a
    // faulty list is refused whole. The second names a file by a path that climbs out of the
    // scenes folder.
    const Case cases[] = {
        {"beyond a double", R"({"scenes": ["a.json"], "x": 1e400})", "build.json: not valid JSON"},
        {"a scene outside the folder", R"({"scenes": ["../prefabs/coin.json"]})",
         "build.json: scenes: \"../prefabs/coin.json\" is not a file name inside the scenes "
         "folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The folder name ends in the first letter of the case name, giving build_list_b and
        // build_list_a. A new case needs a different first letter, or it shares a folder with an
        // earlier one.
        const std::string dir = scenario::temp_dir(std::string("build_list_") + c.name[0]);
        // Must come before the write, because an ofstream does not create missing folders.
        std::filesystem::create_directories(dir + "/scenes");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the library reads it.
        std::ofstream(dir + "/scenes/build.json") << c.text;
        AssetLibrary library(dir);
        std::vector<std::string> errors;
        EXPECT_FALSE(library.read_build_list(errors));
        // Stops the case here when there is no message, since errors[0] below would read past the
        // end of an empty vector.
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find(c.expect), std::string::npos) << errors[0];
        // No scene is kept from a refused list, not even "a.json" from the first case.
        EXPECT_EQ(library.scene_count(), 0);
    }
}

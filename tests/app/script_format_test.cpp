// The input-script file: what it reads, and every fault it refuses before the run.
#include "platform/app/script_format.h"

#include <gtest/gtest.h>

namespace
{
using platform::ScriptFile;
using platform::ScriptStep;

// Key names as the game knows them, spelled as it spells them.
bool test_key(std::string& name)
{
    // The name is rewritten in place, which lets a script use another spelling while the parsed
    // step stores the game's own. Names not known here are returned as false, and the parser turns
    // that into an error.
    if (name == "escape")
        name = "Escape";
    return name == "Escape" || name == "F8";
}

bool parse(const std::string& text, ScriptFile& out, std::string& error)
{
    // "input.json" is only the name shown at the front of error messages; the text itself comes
    // from the string.
    return platform::parse_script(text, "input.json", test_key, out, error);
}
} // namespace

// The steps also show what order allows: several may share a frame, and steps given by time may
// follow steps given by frame.
TEST(ScriptFormat, ReadsEveryActionWithItsFields)
{
    ScriptFile f;
    std::string error;
    ASSERT_TRUE(parse(R"({"settings": {"coins": 40, "best": 12.5, "name": "Vex",
                                       "low": -2147483648, "high": 2147483647},
        "steps": [
            // comments are allowed
            {"frame": 0, "pointer": "down", "x": 10, "y": 20.5},
            {"frame": 0, "pointer": "up"},
            {"frame": 3, "click": "/Canvas/Play"},
            {"frame": 3, "call": "Car.Push", "object": "Car", "arg": [1, [0, 1.5, 2], null, "x"]},
            {"frame": 4, "inspect": "Transform.position", "object": "Car"},
            {"frame": 4, "watch": "Object.active", "object": "/Panel"},
            {"frame": 5, "key": "escape", "down": true},
            {"time": 0.5, "key": "F8", "up": true},
            {"time": 0.5, "key": "F8", "state": "down"},
            {"time": 0.5, "key": "F8", "action": "up"},
            {"time": 0.5, "quit": true}]})",
                      f, error))
        << error;
    // The form of the JSON number picks the stored type: 40 becomes a 32-bit integer and 12.5 a
    // float. std::get throws when the variant holds another type, so each of these lines checks
    // the type as well as the value.
    EXPECT_EQ(std::get<int32_t>(f.settings.at("coins")), 40);
    EXPECT_EQ(std::get<float>(f.settings.at("best")), 12.5f);
    EXPECT_EQ(std::get<std::string>(f.settings.at("name")), "Vex");
    // The lowest value a 32-bit integer holds is still accepted. One less, -2147483649, is among
    // the refused settings in the next test.
    EXPECT_EQ(std::get<int32_t>(f.settings.at("low")), INT32_MIN);
    ASSERT_EQ(f.steps.size(), 11u);
    EXPECT_TRUE(f.steps[0].has_point);
    EXPECT_EQ(f.steps[0].y, 20.5f);
    // A pointer release may leave out its position, while a press or a move may not. has_point
    // tells a step without a position from one at 0, 0.
    EXPECT_FALSE(f.steps[1].has_point);
    EXPECT_EQ(f.steps[2].text, "/Canvas/Play");
    // The inner list of three numbers counts as one argument, so the four are 1, the triple, null
    // and "x".
    EXPECT_EQ(f.steps[3].arg.size(), 4u);
    EXPECT_EQ(f.steps[3].object, "Car");
    // The script says "escape"; the step holds the spelling test_key() put in its place.
    EXPECT_EQ(f.steps[6].text, "Escape");
    EXPECT_TRUE(f.steps[6].down);
    // Steps given by "time" clear this flag, so code that runs them has to check it before
    // comparing a step with a frame number.
    EXPECT_FALSE(f.steps[7].by_frame);
    EXPECT_FALSE(f.steps[7].down);
    // An edge can be written three ways: "down" or "up" set to true, "state", or "action". All
    // three end in the same `down` flag.
    EXPECT_TRUE(f.steps[8].down);
    EXPECT_FALSE(f.steps[9].down);
    EXPECT_EQ(f.steps[10].action, ScriptStep::Action::Quit);
}

// Each script holds a mistake that a lenient reader would skip over, leaving a run that does
// something other than what was written. A misspelt "objekt", for instance, would leave the click
// without its object.
TEST(ScriptFormat, RefusesWhatWouldRunSilentlyWrong)
{
    struct Case
    {
        // `message` is only a part of the expected error, enough to show that the refusal came
        // from the intended rule and names the right step or field.
        const char* script;
        const char* message;
    };
    // The number cases sit just past a limit. 4294967296 is 2^32 and would wrap to 0 in 32 bits,
    // 3000000000 is above the largest signed value 2147483647, and 1e39 is beyond a float, which
    // ends near 3.4e38. 1e400 does not even fit a double, so the JSON reader itself rejects it.
    // For keys, "down": false is refused and not read as a release, and two edges in one step are
    // refused even where they might agree.
    const Case cases[] = {
        // Order and time of steps.
        {R"({"steps": [{"frame": 5, "quit": true}, {"frame": 4, "quit": true}]})",
         "steps[1]: frame 4 comes after frame 5"},
        {R"({"steps": [{"time": 2, "quit": true}, {"time": 1, "quit": true}]})", "steps[1]: time"},
        {R"({"steps": [{"frame": 1, "time": 1, "quit": true}]})",
         "both a \"frame\" and a \"time\""},
        {R"({"steps": [{"quit": true}]})", "needs a \"frame\""},
        {R"({"steps": [{"frame": -1, "quit": true}]})", "\"frame\": expected an integer"},
        {R"({"steps": [{"frame": 1.5, "quit": true}]})", "\"frame\": expected an integer"},
        {R"({"steps": [{"time": -1, "quit": true}]})", "\"time\": expected seconds"},
        {R"({"steps": [{"time": "soon", "quit": true}]})", "\"time\": expected seconds"},
        // Actions and their fields.
        {R"({"steps": [{"frame": 1}]})", "needs exactly one action"},
        {R"({"steps": [{"frame": 1, "quit": true, "click": "Play"}]})", "needs exactly one action"},
        {R"({"steps": [{"frame": 1, "click": "Play", "objekt": "x"}]})",
         "unknown field \"objekt\""},
        {R"({"steps": [{"frame": 1, "quit": false}]})", "\"quit\": expected true"},
        {R"({"steps": [{"frame": 1, "pointer": "down"}]})", "needs \"x\" and \"y\""},
        {R"({"steps": [{"frame": 1, "pointer": "move", "x": 5}]})", "needs \"x\" and \"y\""},
        {R"({"steps": [{"frame": 1, "pointer": "down", "x": "5", "y": 1}]})", "\"x\": expected"},
        {R"({"steps": [{"frame": 1, "pointer": "sideways", "x": 1, "y": 2}]})",
         "unknown action \"sideways\""},
        {R"({"steps": [{"frame": 1, "key": "NoSuchKey", "down": true}]})",
         "unknown key name \"NoSuchKey\""},
        {R"({"steps": [{"frame": 1, "key": "F8"}]})", "key: needs one edge"},
        {R"({"steps": [{"frame": 1, "key": "F8", "down": true, "state": "up"}]})",
         "key: needs one edge"},
        {R"({"steps": [{"frame": 1, "key": "F8", "down": false}]})", "\"down\": expected true"},
        {R"({"steps": [{"frame": 1, "key": "F8", "action": "press"}]})",
         "\"action\": expected \"down\" or \"up\""},
        {R"({"steps": [{"frame": 1, "click": ""}]})", "\"click\": expected a text"},
        {R"({"steps": [{"frame": 1, "call": "NoDot"}]})", "expected \"Component.name\""},
        {R"({"steps": [{"frame": 1, "inspect": "A.b", "object": 3}]})", "\"object\": expected"},
        {R"({"steps": [{"frame": 1, "call": "A.B", "arg": {"x": 1}}]})", "\"arg\": expected"},
        {R"({"steps": [{"frame": 1, "call": "A.B", "arg": [[1, 2]]}]})", "\"arg\": expected"},
        {R"({"steps": [{"frame": 1, "call": "A.B", "arg": 3000000000}]})", "\"arg\": expected"},
        {R"({"steps": [{"frame": 1, "call": "A.B", "arg": [1e39]}]})", "\"arg\": expected"},
        // Settings.
        {R"({"settings": {"coins": 4294967296}})", "settings.coins: 4294967296 is beyond"},
        {R"({"settings": {"coins": -2147483649}})", "settings.coins: -2147483649 is beyond"},
        {R"({"settings": {"best": 1e39}})", "settings.best:"},
        {R"({"settings": {"on": true}})", "settings.on: expected"},
        {R"({"settings": [1]})", "settings: expected an object"},
        // The file as a whole, and numbers no JSON reader holds.
        {R"({"steps": [], "extra": 1})", "unknown field \"extra\""},
        {R"({"steps": {}})", "steps: expected a list"},
        {R"([1, 2])", "expected {\"settings\""},
        {R"({"steps": [)", "not valid JSON"},
        {R"({"settings": {"x": 1e400}})", "not valid JSON"},
        {R"({"steps": [{"time": 1e400, "quit": true}]})", "not valid JSON"},
        {R"({"steps": [{"frame": 123456789012345678901234, "quit": true}]})", "out of range"},
    };
    for (const Case& c : cases)
    {
        // Puts the script into the failure text, since all cases share the same assertions.
        SCOPED_TRACE(c.script);
        ScriptFile f;
        std::string error;
        EXPECT_FALSE(parse(c.script, f, error));
        // The file's name has to lead to the fault whichever stage found it, the JSON reader or
        // the checks on the fields.
        EXPECT_NE(error.find("input.json: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

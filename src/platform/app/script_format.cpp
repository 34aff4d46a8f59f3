/*
 * Turns the JSON text of an input script into a ScriptFile and stops at the first thing that does
 * not have the expected form. parse_script runs NumberCheck over the raw text, builds the tree,
 * takes the settings and then reads the steps one by one. For each step a StepReader carries the
 * JSON, the message prefix and the caller's error text through read_time and read_action. Settings
 * and steps go straight into the output, so after a failure it can be partly filled.
 */
#include "platform/app/script_format.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace platform
{
namespace
{
using Json = nlohmann::json;

// A first pass over the text that sees each number as written: an integer too long for 64 bits
// would otherwise arrive as a float, and a number beyond the double range as an exception.
struct NumberCheck
{
    // Set before a handler returns false to stop the parse, since sax_parse itself gives back no
    // more than a bool.
    std::string fault;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(Json::number_integer_t) { return true; }
    bool number_unsigned(Json::number_unsigned_t) { return true; }
    bool number_float(Json::number_float_t, const std::string& written)
    {
        // 18446744073709551616 fits no 64-bit type and arrives here as a float, but its text has
        // no point or exponent, so it is refused. 1e3 has an exponent and passes.
        if (written.find_first_of(".eE") == std::string::npos)
        {
            fault = "the integer " + written + " is out of range";
            return false;
        }
        return true;
    }
    bool string(std::string&) { return true; }
    bool binary(Json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(std::string&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string&, const Json::exception& e)
    {
        fault = e.what();
        return false;
    }
};

bool fits_float(double d)
{
    // Guards the later get<float>(): 3.4e38 passes, while 1e39 is a finite double but too large
    // for a float.
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

bool is_int32(const Json& j)
{
    // nlohmann counts unsigned numbers as integers too, so they are tested first:
    // 18446744073709551615 read as a signed 64-bit value would be -1 and seem to fit. The largest
    // value accepted is 2147483647.
    if (j.is_number_unsigned())
        return j.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
    if (!j.is_number_integer())
        return false;
    std::int64_t v = j.get<std::int64_t>();
    return v >= INT32_MIN && v <= INT32_MAX;
}

// A value of a call: a boolean, a 32-bit integer, a float, a text or null.
bool is_scalar_arg(const Json& j)
{
    return j.is_boolean() || j.is_string() || j.is_null() || is_int32(j) ||
           (j.is_number_float() && fits_float(j.get<double>()));
}

bool is_vector_arg(const Json& j)
{
    if (!j.is_array() || j.size() != 3)
        return false;
    // Whole numbers are held to the 32-bit range even though a vector's parts end up as floats.
    for (const Json& e : j)
        if (!e.is_number() || (e.is_number_integer() ? !is_int32(e) : !fits_float(e.get<double>())))
            return false;
    return true;
}

bool is_call_arg(const Json& j)
{
    if (!j.is_array())
        return is_scalar_arg(j);
    if (is_vector_arg(j))
        return true; // one 3-vector, or three numbers: the operation decides
    // Lists nest one level at most, and just as 3-vectors: [[1, 2, 3], 5] is two arguments, [[1,
    // 2], 5] is refused. An empty list passes and means no arguments.
    for (const Json& e : j)
        if (!is_scalar_arg(e) && !is_vector_arg(e))
            return false;
    return true;
}

// Checks one step and words its errors. It refers to the step and to the caller's error text, so
// it must not outlive either. A failed check returns false through fail(), which lets callers
// chain checks with && and keep the first message.
struct StepReader
{
    const Json& s;
    std::string where;
    std::string& error;

    bool fail(const std::string& text)
    {
        error = where + text;
        return false;
    }
    // Every key of the step is one of `allowed` (its time, its action and the action's fields).
    bool only(std::initializer_list<const char*> allowed)
    {
        for (auto it = s.begin(); it != s.end(); ++it)
        {
            bool known = it.key() == "frame" || it.key() == "time";
            for (const char* a : allowed)
                known = known || it.key() == a;
            if (!known)
                return fail("unknown field \"" + it.key() + "\" (argument)");
        }
        return true;
    }
    bool text(const char* key, std::string& out, bool required)
    {
        // An absent optional field succeeds and leaves `out` alone, so an empty step.object means
        // that none was given. A field that is present must be a non-empty text even when
        // optional, which keeps that meaning clear.
        if (!s.contains(key))
            return !required || fail("\"" + std::string(key) + "\" is missing (argument)");
        if (!s[key].is_string() || s[key].get_ref<const std::string&>().empty())
            return fail("\"" + std::string(key) + "\": expected a text (argument)");
        out = s[key].get<std::string>();
        return true;
    }
    bool component_member(std::string& out)
    {
        // "Mover.speed" passes, ".speed" and "Mover." do not. `out` is read here, not changed.
        size_t dot = out.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == out.size())
            return fail("\"" + out + "\": expected \"Component.name\" (argument)");
        return true;
    }
    bool coordinate(const char* key, float& out)
    {
        // The key must be present, as operator[] on a const object cannot add it; callers test
        // contains() first.
        if (!s[key].is_number() || !fits_float(s[key].get<double>()))
            return fail("\"" + std::string(key) + "\": expected a number of pixels (argument)");
        out = s[key].get<float>();
        return true;
    }
};

bool read_time(StepReader& r, ScriptStep& step)
{
    const Json& s = r.s;
    const bool has_frame = s.contains("frame"), has_time = s.contains("time");
    if (has_frame == has_time)
        return r.fail(has_frame ? "has both a \"frame\" and a \"time\": give one (argument)"
                                : "needs a \"frame\" (integer >= 0) or a \"time\" (seconds)");
    if (has_frame)
    {
        const Json& f = s["frame"];
        // nlohmann reads a number without a sign as unsigned. The second test admits a signed one
        // that is not negative, such as -0.
        if (!f.is_number_unsigned() && !(f.is_number_integer() && f.get<std::int64_t>() >= 0))
            return r.fail("\"frame\": expected an integer >= 0 (argument)");
        step.frame = f.get<std::uint64_t>();
        return true;
    }
    const Json& t = s["time"];
    if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0)
        return r.fail("\"time\": expected seconds >= 0 (argument)");
    // Changed for time steps alone; a frame step relies on by_frame being true from the start.
    step.by_frame = false;
    step.time = t.get<double>();
    return true;
}

bool read_action(StepReader& r, ScriptStep& step, const KeyNameCheck& key_name)
{
    using A = ScriptStep::Action;
    const Json& s = r.s;
    static const std::pair<const char*, A> actions[] = {
        {"pointer", A::Pointer}, {"click", A::Click}, {"call", A::Call}, {"inspect", A::Inspect},
        {"watch", A::Watch},     {"key", A::Key},     {"quit", A::Quit}};
    // Counts every match instead of stopping at the first, so a step with both "click" and "call"
    // is refused rather than losing one. `name` keeps the key for the case that inspect and watch
    // share.
    int count = 0;
    const char* name = nullptr;
    for (const auto& [key, action] : actions)
        if (s.contains(key))
        {
            ++count;
            name = key;
            step.action = action;
        }
    if (count != 1)
        return r.fail("needs exactly one action (pointer, click, call, inspect, watch, key, quit)");

    switch (step.action)
    {
    case A::Pointer: {
        if (!r.only({"pointer", "x", "y"}) || !r.text("pointer", step.text, true))
            return false;
        if (step.text != "down" && step.text != "move" && step.text != "up")
            return r.fail("pointer: unknown action \"" + step.text +
                          "\" (argument: down, move, up)");
        const bool has_x = s.contains("x"), has_y = s.contains("y");
        // A lone "x" or "y" is refused. "up" may leave out both, and apply_due then releases at
        // the current pointer position.
        if (has_x != has_y || (!has_x && step.text != "up"))
            return r.fail("pointer " + step.text + ": needs \"x\" and \"y\" (argument)");
        step.has_point = has_x;
        return !has_x || (r.coordinate("x", step.x) && r.coordinate("y", step.y));
    }
    case A::Click:
        return r.only({"click"}) && r.text("click", step.text, true);
    case A::Call:
        if (!r.only({"call", "object", "arg"}) || !r.text("call", step.text, true) ||
            !r.component_member(step.text) || !r.text("object", step.object, false))
            return false;
        if (s.contains("arg"))
        {
            if (!is_call_arg(s["arg"]))
                return r.fail("\"arg\": expected an integer, float, boolean, text, null, a "
                              "3-vector or a list of them (argument)");
            step.arg = s["arg"];
        }
        return true;
    case A::Inspect:
    case A::Watch:
        return r.only({name, "object"}) && r.text(name, step.text, true) &&
               r.component_member(step.text) && r.text("object", step.object, false);
    case A::Key: {
        if (!r.only({"key", "down", "up", "state", "action"}) || !r.text("key", step.text, true))
            return false;
        // The check may also rewrite step.text to the spelling it wants. With an empty function
        // the name stays as written.
        if (key_name && !key_name(step.text))
            return r.fail("unknown key name \"" + step.text + "\" (argument)");
        // Scripts written for earlier builds give the edge as "state" or "action"; all spellings
        // stay readable, but exactly one edge must be named.
        int edges = 0;
        // A false is not taken as the other edge: "down": false is refused, and so is 1, since a
        // JSON number does not equal a boolean.
        for (const char* flag : {"down", "up"})
            if (s.contains(flag) && s[flag] == true)
            {
                step.down = std::string_view(flag) == "down";
                ++edges;
            }
            else if (s.contains(flag))
                return r.fail(std::string("key: \"") + flag + "\": expected true (argument)");
        for (const char* field : {"state", "action"})
            if (s.contains(field) && (s[field] == "down" || s[field] == "up"))
            {
                step.down = s[field] == "down";
                ++edges;
            }
            else if (s.contains(field))
                return r.fail(std::string("key: \"") + field +
                              "\": expected \"down\" or \"up\" (argument)");
        // Spellings count even when they agree: "down": true together with "state": "down" makes
        // two edges and is refused.
        if (edges != 1)
            return r.fail("key: needs one edge, \"down\": true or \"up\": true (argument)");
        return true;
    }
    case A::Quit:
        if (!r.only({"quit"}))
            return false;
        if (s["quit"] != true)
            return r.fail("\"quit\": expected true (argument)");
        return true;
    }
    return false;
}

bool read_settings(const Json& j, const std::string& label, SettingValues& out, std::string& error)
{
    if (!j.is_object())
    {
        error = label + ": settings: expected an object of key -> value";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
    {
        const std::string where = label + ": settings." + it.key() + ": ";
        const Json& v = *it;
        // The way a number is written picks the stored type: 1 becomes an int32 and 1.0 a float.
        if (v.is_number_integer())
        {
            if (!is_int32(v))
            {
                error = where + v.dump() + " is beyond a 32-bit integer (argument)";
                return false;
            }
            out[it.key()] = v.get<std::int32_t>();
        }
        else if (v.is_number_float())
        {
            if (!fits_float(v.get<double>()))
            {
                error = where + v.dump() + " is beyond a 32-bit float (argument)";
                return false;
            }
            out[it.key()] = v.get<float>();
        }
        else if (v.is_string())
            out[it.key()] = v.get<std::string>();
        else
        {
            error = where + "expected an integer, float or text (argument)";
            return false;
        }
    }
    return true;
}
} // namespace

bool parse_script(std::string_view text, const std::string& label, const KeyNameCheck& key_name,
                  ScriptFile& out, std::string& error)
{
    NumberCheck check;
    // The last two flags demand that the whole text is one JSON value and let comments pass. The
    // second read has to ignore comments too, or a text accepted here would fail there.
    if (!Json::sax_parse(text, &check, Json::input_format_t::json, true, true))
    {
        error = label + ": not valid JSON: " + check.fault;
        return false;
    }
    // Exceptions are off: a failure would give a discarded value, which the is_object() test turns
    // down.
    Json j = Json::parse(text, nullptr, false, true);
    if (!j.is_object())
    {
        error = label + ": expected {\"settings\": {...}, \"steps\": [...]}";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "settings" && it.key() != "steps")
        {
            error = label + ": unknown field \"" + it.key() + "\"";
            return false;
        }
    if (j.contains("settings") && !read_settings(j["settings"], label, out.settings, error))
        return false;
    // A script with settings alone is valid, and so is an empty object.
    if (!j.contains("steps"))
        return true;
    if (!j["steps"].is_array())
    {
        error = label + ": steps: expected a list";
        return false;
    }
    // Steps apply in file order, so a frame or time earlier than one before it would never come.
    bool any_by_frame = false, any_by_time = false;
    std::uint64_t last_frame = 0;
    double last_time = 0;
    out.steps.reserve(j["steps"].size());
    for (size_t i = 0; i < j["steps"].size(); ++i)
    {
        const Json& s = j["steps"][i];
        StepReader r{s, label + ": steps[" + std::to_string(i) + "]: ", error};
        if (!s.is_object())
            return r.fail("expected an object");
        ScriptStep step;
        if (!read_time(r, step) || !read_action(r, step, key_name))
            return false;
        // Each clock has its own order, and equal values pass: frame 10, time 0.5, frame 10 is
        // accepted, while frame 10 followed by frame 5 is refused.
        if (step.by_frame && any_by_frame && step.frame < last_frame)
            return r.fail("frame " + std::to_string(step.frame) + " comes after frame " +
                          std::to_string(last_frame) + ": steps go in frame order (argument)");
        if (!step.by_frame && any_by_time && step.time < last_time)
            return r.fail("time " + s["time"].dump() +
                          " comes after a later time: steps go in "
                          "time order (argument)");
        if (step.by_frame)
        {
            any_by_frame = true;
            last_frame = step.frame;
        }
        else
        {
            any_by_time = true;
            last_time = step.time;
        }
        out.steps.push_back(std::move(step));
    }
    return true;
}
} // namespace platform

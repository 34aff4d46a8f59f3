/*
 * Turns the JSON of an animation clip into ClipData, checking it on the way. A field's value
 * enters through FieldCodec::load, which takes null, an inline clip object or an "anim:<name>"
 * text; the text form reads a file from the clip folder and later requests for that name share the
 * loaded clip. Both forms end in load_clip, which parses curves and events. Failures come back as
 * false with a message, to which the outer steps add the place.
 */
#include "platform/anim/clip.h"

#include "platform/core/load_context.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace platform
{
namespace
{
std::string& clip_folder()
{
    static std::string dir = "assets/anim";
    return dir;
}

// Clips from files, loaded once per process.
std::map<std::string, AnimationClip, std::less<>>& file_clips()
{
    static std::map<std::string, AnimationClip, std::less<>> clips;
    return clips;
}

// Both spellings share one index, so .x and .r are channel 0. Whether the index fits the property
// is for the caller to check.
int channel_of(char c)
{
    switch (c)
    {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    case 'w':
    case 'a':
        return 3;
    default:
        return -1;
    }
}

bool parse_property(const std::string& text, ClipCurve& c, std::string& error)
{
    auto dot = text.find('.');
    std::string head = text.substr(0, dot);
    std::string rest = dot == std::string::npos ? "" : text.substr(dot + 1);
    static const std::pair<const char*, ClipProperty> transform_props[] = {
        {"localPosition", ClipProperty::LocalPosition},
        {"localEulerAngles", ClipProperty::LocalEuler},
        {"localScale", ClipProperty::LocalScale},
    };
    for (auto [name, prop] : transform_props)
        if (head == name)
        {
            if (rest.size() != 1 || channel_of(rest[0]) < 0 || channel_of(rest[0]) > 2)
            {
                error = "property \"" + text + "\": needs .x, .y or .z";
                return false;
            }
            c.property = prop;
            c.channel = channel_of(rest[0]);
            return true;
        }
    if (text == "active")
    {
        c.property = ClipProperty::Active;
        return true;
    }
    const TypeInfo* type = find_type(head);
    if (!type || rest.empty())
    {
        error = "property \"" + text + "\": not a transform property, \"active\" or a " +
                "registered Type.field";
        return false;
    }
    auto dot2 = rest.find('.');
    std::string field = rest.substr(0, dot2);
    const FieldInfo* f = type->field(field);
    if (!f)
    {
        error = "property \"" + text + "\": " + head + " has no field \"" + field + "\"";
        return false;
    }
    const FieldType* t = f->type;
    bool scalar = t == &field_type<float>() || t == &field_type<int>() || t == &field_type<bool>();
    // The number of channels, 0 for types without any. It bounds the suffix below: a vec2 takes .x
    // and .y, while .z is index 2 and is refused, as is any suffix on a scalar.
    int dims = t == &field_type<vec2>()                                ? 2
               : t == &field_type<vec3>()                              ? 3
               : t == &field_type<vec4>() || t == &field_type<Color>() ? 4
                                                                       : 0;
    c.property = ClipProperty::Field;
    c.component_type = head;
    c.field = field;
    // Stays -1 for a scalar field, which is keyed as a whole.
    c.channel = -1;
    if (dot2 != std::string::npos)
    {
        std::string ch = rest.substr(dot2 + 1);
        c.channel = ch.size() == 1 ? channel_of(ch[0]) : -1;
        if (dims == 0 || c.channel < 0 || c.channel >= dims)
        {
            error = "property \"" + text + "\": no channel \"" + ch + "\"";
            return false;
        }
        return true;
    }
    if (!scalar && dims == 0)
    {
        error = "property \"" + text + "\": a " + t->name + " field cannot be animated";
        return false;
    }
    // A whole vector or colour field takes the same value in every channel; only scalars make
    // sense.
    if (!scalar)
    {
        error = "property \"" + text + "\": name a channel (." + (dims == 4 ? "r/g/b/a" : "x/y/z") +
                ")";
        return false;
    }
    return true;
}

// Only a clip that loaded fully enters the cache, so a missing or faulty file is tried again at
// the next request.
bool load_clip_file(const std::string& name, AnimationClip& out, std::string& error)
{
    auto& cache = file_clips();
    if (auto it = cache.find(name); it != cache.end())
    {
        out = it->second;
        return true;
    }
    // The name becomes part of a path, so separators and ".." are refused; "walk" reads walk.json
    // directly in the clip folder.
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find("..") != std::string::npos)
    {
        error = "clip name \"" + name + "\" must be a plain file name";
        return false;
    }
    std::string path = clip_folder() + "/" + name + ".json";
    std::ifstream in(path);
    if (!in)
    {
        error = "no clip file " + path;
        return false;
    }
    auto clip = std::make_shared<ClipData>();
    try
    {
        // The arguments mean no callback, exceptions on, and comments in the file ignored. The
        // catch below also covers type errors raised inside load_clip, such as a "path" that is
        // not a text.
        if (!load_clip(Json::parse(in, nullptr, true, true), *clip, error))
        {
            error = path + ": " + error;
            return false;
        }
    }
    catch (const Json::exception& e)
    {
        error = path + ": " + e.what();
        return false;
    }
    // Animation finds its clips by name, so a file that gives none is known by its file name.
    if (clip->name.empty())
        clip->name = name;
    // The cache copies the pointer before the next line moves it away; both then refer to the same
    // ClipData.
    cache.emplace(name, clip);
    out = std::move(clip);
    return true;
}
} // namespace

// The cache is keyed by name alone, so names loaded before a change of folder keep giving the
// clips already read.
void set_clip_folder(std::string dir)
{
    clip_folder() = std::move(dir);
}

// On failure `out` may be left half filled, so both callers load into a fresh ClipData and hand it
// on only after success.
bool load_clip(const Json& j, ClipData& out, std::string& error)
{
    if (!j.is_object())
    {
        error = "a clip is an object or \"anim:<name>\"";
        return false;
    }
    // Refusing unknown keys makes a misspelt "wrapmode" an error instead of a silent default.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "name" && it.key() != "wrapMode" && it.key() != "length" &&
            it.key() != "curves" && it.key() != "events")
        {
            error = "unknown clip field \"" + it.key() + "\"";
            return false;
        }
    out = ClipData{};
    if (auto n = j.find("name"); n != j.end())
    {
        if (!n->is_string())
        {
            error = "name: needs a text";
            return false;
        }
        out.name = n->get<std::string>();
    }
    if (auto w = j.find("wrapMode"); w != j.end())
    {
        LoadContext scratch;
        if (!FieldCodec<WrapMode>::load(*w, out.wrap_mode, scratch))
        {
            error = "wrapMode: " + scratch.errors().front().substr(2); // drop the empty place
            return false;
        }
    }
    // The latest curve end or event time so far, which becomes the length unless one is stated.
    // With curves ending at 1.2 and an event at 1.5 the length is 1.5; a stated 2 is accepted, a
    // stated 1 refused.
    float last = 0;
    if (auto cs = j.find("curves"); cs != j.end())
    {
        if (!cs->is_array())
        {
            error = "curves: needs a list";
            return false;
        }
        for (size_t i = 0; i < cs->size(); ++i)
        {
            const Json& e = (*cs)[i];
            std::string where = "curves[" + std::to_string(i) + "]: ";
            ClipCurve c;
            // The order of these tests matters: operator[] on a const Json requires that the key
            // exists, so contains() must come first.
            if (!e.is_object() || !e.contains("property") || !e["property"].is_string() ||
                !e.contains("keys"))
            {
                error = where + "needs \"property\" and \"keys\"";
                return false;
            }
            c.path = e.value("path", std::string());
            if (!parse_property(e["property"].get<std::string>(), c, error) ||
                !load_curve(e["keys"], c.curve, error))
            {
                error = where + error;
                return false;
            }
            last = std::max(last, c.curve.end_time());
            out.curves.push_back(std::move(c));
        }
    }
    if (auto es = j.find("events"); es != j.end())
    {
        if (!es->is_array())
        {
            error = "events: needs a list";
            return false;
        }
        for (size_t i = 0; i < es->size(); ++i)
        {
            const Json& e = (*es)[i];
            ClipEvent ev;
            // A left-out "arg" is passed on as a JSON null.
            if (!e.is_object() || !e.contains("time") || !e["time"].is_number() ||
                !e.contains("function") || !e["function"].is_string() ||
                !value_from_json(e.value("arg", Json()), ev.argument))
            {
                error = "events[" + std::to_string(i) +
                        "]: needs \"time\" (seconds), \"function\" (a name) and maybe \"arg\"";
                return false;
            }
            ev.time = e["time"].get<float>();
            ev.function = e["function"].get<std::string>();
            if (ev.time < 0)
            {
                error = "events[" + std::to_string(i) + "]: time is negative";
                return false;
            }
            last = std::max(last, ev.time);
            out.events.push_back(std::move(ev));
        }
        // A stable sort, so events at the same time keep their order in the file.
        std::stable_sort(out.events.begin(), out.events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    out.length = last;
    if (auto l = j.find("length"); l != j.end())
    {
        if (!l->is_number() || l->get<float>() < last)
        {
            error = "length: needs a number of seconds no shorter than the last key or event";
            return false;
        }
        out.length = l->get<float>();
    }
    return true;
}

// On failure `v` keeps its former clip, since both paths assign it only after a full load.
bool FieldCodec<AnimationClip>::load(const Json& j, AnimationClip& v, LoadContext& c)
{
    std::string error;
    if (j.is_null())
    {
        v = nullptr;
        return true;
    }
    if (j.is_string())
    {
        const std::string& s = j.get_ref<const std::string&>();
        // Searching backwards from position 0 makes this a test for the prefix alone; "anim:walk"
        // then leaves "walk" after its five characters.
        if (s.rfind("anim:", 0) != 0)
        {
            c.error("a clip is inline or \"anim:<name>\", not \"" + s + "\"");
            return false;
        }
        if (!load_clip_file(s.substr(5), v, error))
        {
            c.error(error);
            return false;
        }
        return true;
    }
    auto clip = std::make_shared<ClipData>();
    if (!load_clip(j, *clip, error))
    {
        c.error(error);
        return false;
    }
    v = std::move(clip);
    return true;
}

// Writes a summary, not a form to load back: curves and events are given as counts, where
// load_clip requires lists.
void FieldCodec<AnimationClip>::dump(const AnimationClip& v, Json& out)
{
    if (!v)
    {
        out = nullptr;
        return;
    }
    out = Json::object();
    out["name"] = v->name;
    out["length"] = v->length;
    out["curves"] = v->curves.size();
    out["events"] = v->events.size();
}
} // namespace platform

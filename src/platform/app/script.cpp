#include "platform/app/script.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/data/settings_store.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace platform
{
namespace
{
InputScript::ClickHandler& click_handler()
{
    static InputScript::ClickHandler h;
    return h;
}

// Depth first over active objects, roots in order: the first match.
Component* find_in(Object& o, const TypeInfo& type, const std::string& object_name)
{
    if (!o.active_in_hierarchy())
        return nullptr;
    if (object_name.empty() || o.name == object_name)
        for (Component* c : o.components())
            if (&c->type() == &type)
                return c;
    for (Object* child : o.children())
        if (Component* c = find_in(*child, type, object_name))
            return c;
    return nullptr;
}

Object* find_object_in(Object& o, const std::string& name)
{
    if (!o.active_in_hierarchy())
        return nullptr;
    if (o.name == name)
        return &o;
    for (Object* child : o.children())
        if (Object* f = find_object_in(*child, name))
            return f;
    return nullptr;
}

bool split_what(const std::string& what, std::string& type, std::string& member, std::string& error)
{
    size_t dot = what.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == what.size())
    {
        error = "\"" + what + "\": expected \"Component.name\" (argument)";
        return false;
    }
    type = what.substr(0, dot);
    member = what.substr(dot + 1);
    return true;
}

Component* find_component(World& world, const std::string& type_name, const std::string& object,
                          std::string& error)
{
    const TypeInfo* type = find_type(type_name);
    if (!type)
    {
        error = "unknown component \"" + type_name + "\"";
        return nullptr;
    }
    for (Object* root : world.roots())
        if (Component* c = find_in(*root, *type, object))
            return c;
    if (!object.empty())
    {
        bool exists = false;
        for (Object* root : world.roots())
            exists = exists || find_object_in(*root, object);
        error = exists ? "object \"" + object + "\" has no component " + type_name + " (not found)"
                       : "object \"" + object + "\" not found";
    }
    else
        error = "no active object with " + type_name + " (not found)";
    return nullptr;
}

// An argument of a call step: a boolean, number or text (a null passes nothing).
bool to_value(const Json& j, Value& out)
{
    return !j.is_null() && value_from_json(j, out);
}
} // namespace

bool call_by_name(World& world, const std::string& what, const std::string& object,
                  const Json& args, std::string& error)
{
    std::string type_name, op_name;
    if (!split_what(what, type_name, op_name, error))
        return false;
    Component* c = find_component(world, type_name, object, error);
    if (!c)
        return false;
    const OpInfo* op = c->type().op(op_name);
    if (!op)
    {
        error = "unknown operation \"" + op_name + "\" of " + type_name;
        return false;
    }
    std::vector<Value> values;
    if (args.is_array())
    {
        for (const Json& a : args)
        {
            Value v;
            if (!to_value(a, v))
            {
                error = what + ": argument " + a.dump() + " is not a number, boolean or text";
                return false;
            }
            values.push_back(v);
        }
    }
    else if (!args.is_null())
    {
        Value v;
        if (!to_value(args, v))
        {
            error = what + ": argument " + args.dump() + " is not a number, boolean or text";
            return false;
        }
        values.push_back(v);
    }
    bool ok = true;
    world.guarded(*c, [&] {
        std::string why;
        if (!op->call(*c, values, why))
        {
            error = what + ": " + why + " (argument)";
            ok = false;
        }
    });
    return ok;
}

struct InputScript::Impl
{
    Json settings = Json::object();
    struct Step
    {
        bool by_frame = true;
        uint64_t frame = 0;
        double time = 0;
        Json body;
        bool done = false;
    };
    std::vector<Step> steps;
    struct Watch
    {
        std::string what, type, field, object;
        bool has_last = false;
        Json last;
        Ref<Component> bound; // the component found first: kept while it lives
    };
    std::vector<Watch> watches;
    Json records = Json::array();
};

InputScript::InputScript() : impl_(std::make_unique<Impl>()) {}
InputScript::~InputScript() = default;

void InputScript::set_click_handler(ClickHandler h)
{
    click_handler() = std::move(h);
}

bool InputScript::click(World& world, const std::string& name, std::string& error)
{
    if (!click_handler())
    {
        error = "no interface to click (not found)";
        return false;
    }
    return click_handler()(world, name, error);
}

const Json& InputScript::records() const
{
    return impl_->records;
}

bool InputScript::load_file(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = path + ": cannot open the input script";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return load_text(ss.str(), path, error);
}

bool InputScript::load_text(const std::string& text, const std::string& label, std::string& error)
{
    Json j;
    try
    {
        j = Json::parse(text, nullptr, true, true);
    }
    catch (const Json::parse_error& e)
    {
        error = label + ": not valid JSON: " + e.what();
        return false;
    }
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
    if (j.contains("settings"))
    {
        if (!j["settings"].is_object())
        {
            error = label + ": settings: expected an object of key -> value";
            return false;
        }
        for (auto it = j["settings"].begin(); it != j["settings"].end(); ++it)
            if (!it->is_number() && !it->is_string())
            {
                error = label + ": settings." + it.key() + ": expected an integer, float or text";
                return false;
            }
        impl_->settings = j["settings"];
    }
    if (j.contains("steps"))
    {
        if (!j["steps"].is_array())
        {
            error = label + ": steps: expected a list";
            return false;
        }
        size_t i = 0;
        for (const Json& s : j["steps"])
        {
            std::string where = label + ": steps[" + std::to_string(i++) + "]: ";
            if (!s.is_object())
            {
                error = where + "expected an object";
                return false;
            }
            Impl::Step step;
            if (s.contains("frame") && s["frame"].is_number_integer() &&
                s["frame"].get<long long>() >= 0)
                step.frame = s["frame"].get<uint64_t>();
            else if (s.contains("time") && s["time"].is_number())
            {
                step.by_frame = false;
                step.time = s["time"].get<double>();
            }
            else
            {
                error = where + "needs a \"frame\" (integer >= 0) or a \"time\" (seconds)";
                return false;
            }
            static const char* actions[] = {"pointer", "click", "call", "inspect",
                                            "watch",   "key",   "quit"};
            int count = 0;
            for (const char* a : actions)
                count += s.contains(a) ? 1 : 0;
            if (count != 1)
            {
                error =
                    where +
                    "needs exactly one action (pointer, click, call, inspect, watch, key, quit)";
                return false;
            }
            step.body = s;
            impl_->steps.push_back(std::move(step));
        }
    }
    return true;
}

void InputScript::apply_settings() const
{
    SettingsStore& store = settings();
    for (auto it = impl_->settings.begin(); it != impl_->settings.end(); ++it)
    {
        if (it->is_number_integer())
            store.set_int(it.key(), it->get<int32_t>());
        else if (it->is_number_float())
            store.set_float(it.key(), it->get<float>());
        else if (it->is_string())
            store.set_string(it.key(), it->get<std::string>());
    }
}

namespace
{
void script_error(World& world, const std::string& text)
{
    world.add_fault("input script: " + text);
}

vec2 point_of(const Json& s, const Input& input)
{
    vec2 p = input.pointer_position();
    if (s.contains("x") && s["x"].is_number())
        p.x = s["x"].get<float>();
    if (s.contains("y") && s["y"].is_number())
        p.y = s["y"].get<float>();
    return p;
}

// Reads "Component.field" of the given component, or of the first match when `bound` is null or
// gone (then `bound` becomes that match).
bool read_field(World& world, const std::string& what, const std::string& object, Json& value,
                std::string& path, std::string& error, Ref<Component>* bound = nullptr)
{
    std::string type_name, field_name;
    if (!split_what(what, type_name, field_name, error))
        return false;
    Component* c = bound ? bound->get() : nullptr;
    if (!c)
        c = find_component(world, type_name, object, error);
    if (!c)
        return false;
    if (bound)
        *bound = Ref<Component>(c);
    const FieldInfo* f = c->type().field(field_name);
    if (!f)
    {
        error = "unknown field \"" + field_name + "\" of " + type_name;
        return false;
    }
    f->type->dump(f->address(c->type().self(c)), value);
    path = c->object().path();
    return true;
}
} // namespace

void InputScript::apply_due(World& world)
{
    const uint64_t frame = world.time().frame();
    const double now = world.time().time();
    for (Impl::Step& step : impl_->steps)
    {
        if (step.done)
            continue;
        if (step.by_frame ? step.frame != frame : step.time > now + 1e-9)
        {
            if (step.by_frame && step.frame < frame)
                step.done = true; // a frame already gone (the file's steps are not sorted)
            continue;
        }
        step.done = true;
        const Json& s = step.body;
        std::string object =
            s.contains("object") && s["object"].is_string() ? s["object"].get<std::string>() : "";
        std::string error;
        Input& in = world.input();
        if (s.contains("pointer"))
        {
            std::string kind = s["pointer"].is_string() ? s["pointer"].get<std::string>() : "";
            if (kind == "down")
                in.press_pointer(point_of(s, in));
            else if (kind == "move")
                in.move_pointer(point_of(s, in));
            else if (kind == "up")
                in.release_pointer(point_of(s, in));
            else
                script_error(world,
                             "pointer: unknown action \"" + kind + "\" (argument: down, move, up)");
        }
        else if (s.contains("click"))
        {
            std::string name = s["click"].is_string() ? s["click"].get<std::string>() : "";
            if (!click_handler())
                script_error(world, "click \"" + name + "\": no interface to click (not found)");
            else if (!click_handler()(world, name, error))
                script_error(world, "click \"" + name + "\": " + error);
        }
        else if (s.contains("call"))
        {
            std::string what = s["call"].is_string() ? s["call"].get<std::string>() : "";
            Json args = s.contains("arg") ? s["arg"] : Json();
            if (!call_by_name(world, what, object, args, error))
                script_error(world, "call " + what + ": " + error);
        }
        else if (s.contains("inspect"))
        {
            std::string what = s["inspect"].is_string() ? s["inspect"].get<std::string>() : "";
            Json value;
            std::string path;
            if (read_field(world, what, object, value, path, error))
                impl_->records.push_back(
                    {{"frame", frame}, {"what", what}, {"object", path}, {"value", value}});
            else
                script_error(world, "inspect " + what + ": " + error);
        }
        else if (s.contains("watch"))
        {
            Impl::Watch w;
            w.what = s["watch"].is_string() ? s["watch"].get<std::string>() : "";
            w.object = object;
            if (!split_what(w.what, w.type, w.field, error))
                script_error(world, "watch " + w.what + ": " + error);
            else
                impl_->watches.push_back(std::move(w));
        }
        else if (s.contains("key"))
        {
            std::string key = s["key"].is_string() ? s["key"].get<std::string>() : "";
            bool down = true;
            for (const char* edge : {"down", "up"})
                if (s.contains(edge))
                    down = std::string(edge) == "down";
            for (const char* field : {"state", "action"})
                if (s.contains(field) && s[field].is_string())
                    down = s[field].get<std::string>() != "up";
            if (key.empty())
                script_error(world, "key: a key name is needed (argument)");
            else
                in.set_key(key, down);
        }
        else if (s.contains("quit"))
            quit_ = true;
    }
}

void InputScript::check_watches(World& world)
{
    const uint64_t frame = world.time().frame();
    for (Impl::Watch& w : impl_->watches)
    {
        Json value;
        std::string path, error;
        // A watch follows the object it found first, so another of the same name (a part of the
        // next unit) cannot take its place while it lives; once it is gone, it looks again.
        if (!read_field(world, w.what, w.object, value, path, error, &w.bound))
            continue; // the object may come and go with scenes; a watch records what exists
        if (w.has_last && value == w.last)
            continue;
        w.has_last = true;
        w.last = value;
        impl_->records.push_back(
            {{"frame", frame}, {"what", w.what}, {"object", path}, {"value", value}});
    }
}
} // namespace platform

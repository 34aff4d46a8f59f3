/*
 * Plays a parsed list of timed steps against a running world and gathers what it reads there. A
 * successful load replaces the step list; apply_due then belongs before a frame's input sampling
 * and check_watches at its end, so a watch gets its first reading in the frame that adds it.
 * Calls, inspects and watches share one chain: split the "Component.member" text, find the object
 * or component, then call or read it through its type information. Progress, watches and records
 * live in Impl, while the click handler and the call observer are static and shared by all
 * scripts.
 */
#include "platform/app/script.h"

#include "platform/app/script_format.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/settings_store.h"
#include "platform/input/sdl_input.h"

#include <SDL.h>
#include <fstream>
#include <optional>
#include <sstream>

namespace platform
{
namespace
{
// A function-local static is built on first use, so a handler can be set at any point of start-up.
// It begins empty, which click() tests for.
InputScript::ClickHandler& click_handler()
{
    static InputScript::ClickHandler h;
    return h;
}
InputScript::CallObserver& call_observer()
{
    static InputScript::CallObserver o;
    return o;
}

// [SECTION] Finding what a step names
// Depth first, roots in order: the first object that `fits`, active ones only or all of them.
template <class F> Object* first_object(Object& o, bool include_inactive, const F& fits)
{
    // An inactive object ends the search of its whole branch, as nothing below it can be active in
    // the hierarchy.
    if (!include_inactive && !o.active_in_hierarchy())
        return nullptr;
    if (fits(o))
        return &o;
    for (Object* child : o.children())
        if (Object* f = first_object(*child, include_inactive, fits))
            return f;
    return nullptr;
}

// The object at "/A/B/C" below `o` (segments from `at`), trying every sibling of a shared name.
template <class F> Object* follow_path(Object& o, std::string_view path, const F& fits)
{
    // For "A/B/C" the head is "A" and the children get "B/C". Without a slash, substr(0, npos) is
    // the whole text, so the last segment is compared the same way.
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    if (o.name != head)
        return nullptr;
    if (slash == std::string_view::npos)
        return fits(o) ? &o : nullptr;
    for (Object* child : o.children())
        if (Object* f = follow_path(*child, path.substr(slash + 1), fits))
            return f;
    return nullptr;
}

// A name, or a path from the scene root: the first active match, else the first inactive one.
template <class F> Object* find_named(World& world, const std::string& name, const F& fits)
{
    // The leading slash is dropped, so "/A/B" starts by comparing "A" with the roots. Paths take
    // active and inactive objects alike, and a path that leads nowhere is not tried as a plain
    // name.
    if (!name.empty() && name[0] == '/')
    {
        for (Object* root : world.roots())
            if (Object* f = follow_path(*root, std::string_view(name).substr(1), fits))
                return f;
        return nullptr;
    }
    // The second pass visits active objects again, but those have already failed, so whatever it
    // finds is inactive.
    for (bool include_inactive : {false, true})
        for (Object* root : world.roots())
            if (Object* f = first_object(*root, include_inactive,
                                         [&](Object& o) { return o.name == name && fits(o); }))
                return f;
    return nullptr;
}

// Compares type descriptors by address, so a derived component with a descriptor of its own does
// not match. Of several components of the type, the first in the object's list wins.
Component* component_of(Object& o, const TypeInfo& type)
{
    for (Component* c : o.components())
        if (&c->type() == &type)
            return c;
    return nullptr;
}

// The first active object with the component, or the named object's component.
Component* find_component(World& world, const std::string& type_name, const std::string& object,
                          std::string& error)
{
    const TypeInfo* type = find_type(type_name);
    if (!type)
    {
        error = "unknown component \"" + type_name + "\"";
        return nullptr;
    }
    // The component is part of the search condition: if two objects are called "Door" and the
    // first lacks the component, the second is taken.
    auto has_it = [&](Object& o) { return component_of(o, *type) != nullptr; };
    Object* o = nullptr;
    if (object.empty())
        for (Object* root : world.roots())
            if ((o = first_object(*root, false, has_it)))
                break;
    if (o == nullptr && !object.empty())
        o = find_named(world, object, has_it);
    if (o)
        return component_of(*o, *type);
    if (object.empty())
        error = "no active object with " + type_name + " (not found)";
    else if (find_named(world, object, [](Object&) { return true; }))
        error = "object \"" + object + "\" has no component " + type_name + " (not found)";
    else
        error = "object \"" + object + "\" not found";
    return nullptr;
}

// Splits at the first dot: "Mover.speed" gives "Mover" and "speed". Without a dot the type is the
// whole text, the member is empty and the result is false; both outputs are written either way.
bool split_what(const std::string& what, std::string& type, std::string& member)
{
    size_t dot = what.find('.');
    type = what.substr(0, dot);
    member = dot == std::string::npos ? std::string() : what.substr(dot + 1);
    return dot != std::string::npos;
}

// [SECTION] What every object answers besides its components' fields
struct Property
{
    const char* type;
    const char* member;
    void (*read)(const Object& o, Json& out);
};
void dump_vec3(vec3 v, Json& out)
{
    field_type<vec3>().dump(&v, out);
}
// The lambdas capture nothing, which lets them convert to the plain function pointer in Property.
// A new type name in this table also has to go into is_property_type, or it will be looked up as a
// component.
const Property kProperties[] = {
    {"Transform", "position",
     [](const Object& o, Json& out) { dump_vec3(o.transform().position(), out); }},
    {"Transform", "localPosition",
     [](const Object& o, Json& out) { dump_vec3(o.transform().local_position(), out); }},
    {"Transform", "eulerAngles",
     [](const Object& o, Json& out) { dump_vec3(o.transform().euler_angles(), out); }},
    {"Transform", "localScale",
     [](const Object& o, Json& out) { dump_vec3(o.transform().local_scale(), out); }},
    {"Transform", "parent",
     [](const Object& o, Json& out) {
         out = o.parent() ? Json(o.parent()->path()) : Json(nullptr);
     }},
    {"Object", "active", [](const Object& o, Json& out) { out = o.active_self(); }},
};

const Property* find_property(const std::string& type, const std::string& member)
{
    for (const Property& p : kProperties)
        if (type == p.type && member == p.member)
            return &p;
    return nullptr;
}

bool is_property_type(const std::string& type)
{
    return type == "Transform" || type == "Object";
}

// A "Component.field" a watch can read: false with the error of an inspect of it.
bool known_member(const std::string& what, std::string& error)
{
    // Needs type information but no object, so a watch can be accepted before its object exists
    // while a misspelled name is reported at once.
    std::string type_name, member;
    split_what(what, type_name, member);
    if (is_property_type(type_name))
    {
        if (find_property(type_name, member))
            return true;
        error = "unknown field \"" + member + "\" of " + type_name;
        return false;
    }
    const TypeInfo* type = find_type(type_name);
    if (!type)
        error = "unknown component \"" + type_name + "\"";
    else if (!type->field(member))
        error = "unknown field \"" + member + "\" of " + type_name;
    return type && type->field(member);
}

// What a watch keeps to: the object or component found first, while it lives.
struct Bound
{
    // Properties fill the object and component fields fill the component. Once the target is gone,
    // get() gives null and read_member searches again.
    Ref<Object> object;
    Ref<Component> component;
};

// Reads "Component.field" (or a property of every object) of the bound target, or of the first
// match when there is none or it is gone (it becomes the bound one).
bool read_member(World& world, const std::string& what, const std::string& object, Json& value,
                 std::string& path, std::string& error, Bound& bound)
{
    std::string type_name, member;
    split_what(what, type_name, member);
    if (is_property_type(type_name))
    {
        const Property* p = find_property(type_name, member);
        if (!p)
        {
            error = "unknown field \"" + member + "\" of " + type_name;
            return false;
        }
        if (object.empty())
        {
            error = what + " needs an \"object\" (argument)";
            return false;
        }
        // A live bound object skips the name search, even if it has been renamed since.
        Object* o = bound.object.get();
        if (!o && !(o = find_named(world, object, [](Object&) { return true; })))
        {
            error = "object \"" + object + "\" not found";
            return false;
        }
        bound.object = o;
        p->read(*o, value);
        path = o->path();
        return true;
    }
    Component* c = bound.component.get();
    if (!c && !(c = find_component(world, type_name, object, error)))
        return false;
    bound.component = c;
    const FieldInfo* f = c->type().field(member);
    if (!f)
    {
        error = "unknown field \"" + member + "\" of " + type_name;
        return false;
    }
    f->type->dump(f->address(c->type().self(c)), value);
    path = c->object().path();
    return true;
}

// [SECTION] Arguments of a call
bool is_vector(const Json& j)
{
    return j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() &&
           j[2].is_number();
}

// One argument for a parameter: a reference is named by a text, a 3-vector is three numbers.
bool to_value(World& world, const Json& j, const ParamInfo* param, size_t i, Value& out,
              std::string& error)
{
    const std::string which = "argument " + std::to_string(i) + " " + j.dump();
    // Null becomes the empty value before the parameter is looked at; whether the operation takes
    // it is left to candidate.fits in call_component.
    if (j.is_null())
    {
        out = std::monostate{};
        return true;
    }
    if (param && param->ref && j.is_string())
    {
        const RefKind& kind = *param->ref;
        Component* found = nullptr;
        // find_named stops at the first object that passes, so `found` is set once and belongs to
        // the object returned. For a kind that wants an object it stays null and is not used.
        auto fits = [&](Object& o) {
            if (kind.wants_object)
                return true;
            for (Component* c : o.components())
                if (kind.accepts(c))
                {
                    found = c;
                    return true;
                }
            return false;
        };
        Object* o = find_named(world, j.get<std::string>(), fits);
        if (!o)
        {
            error =
                which + ": no object of that name with the " + kind.label + " it takes (not found)";
            return false;
        }
        Handled* h = kind.wants_object ? static_cast<Handled*>(o) : found;
        out = RefValue{RawRef{h->handle_index(), h->handle_generation()}, kind.wants_object};
        return true;
    }
    if (param && param->is_vec3 && is_vector(j))
    {
        out = vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
        return true;
    }
    if (!value_from_json(j, out))
    {
        error = which + " does not fit (argument)";
        return false;
    }
    return true;
}

// Null gives no arguments, a list one per element, and anything else a single one, so [null] is
// the way to pass one null. Elements beyond the parameter count are converted without a parameter,
// leaving the count to candidate.fits.
bool call_args(World& world, const OpInfo& op, const Json& arg, std::vector<Value>& values,
               std::string& error)
{
    // [x, y, z] for an operation of one 3-vector is that vector, not three arguments.
    const bool one_vector = op.params.size() == 1 && op.params[0].is_vec3 && is_vector(arg);
    if (arg.is_array() && !one_vector)
    {
        for (size_t i = 0; i < arg.size(); ++i)
        {
            Value v;
            if (!to_value(world, arg[i], i < op.params.size() ? &op.params[i] : nullptr, i, v,
                          error))
                return false;
            values.push_back(std::move(v));
        }
        return true;
    }
    if (arg.is_null())
        return true;
    Value v;
    if (!to_value(world, arg, op.params.empty() ? nullptr : &op.params[0], 0, v, error))
        return false;
    values.push_back(std::move(v));
    return true;
}

// Calls "Component.Operation"; `returned` gets what an operation that returns a value gave.
bool call_component(World& world, const std::string& what, const std::string& object,
                    const Json& arg, std::optional<Json>* returned, std::string* object_path,
                    std::string& error)
{
    std::string type_name, op_name;
    split_what(what, type_name, op_name);
    Component* c = find_component(world, type_name, object, error);
    if (!c)
        return false;
    if (!c->type().op(op_name))
    {
        error = "unknown operation \"" + op_name + "\" of " + type_name;
        return false;
    }
    // Of several operations under one name, the first whose parameters take the arguments.
    const OpInfo* op = nullptr;
    std::vector<Value> values;
    std::string first_error;
    for (const OpInfo& candidate : c->type().ops)
    {
        if (candidate.name != op_name)
            continue;
        // call_args appends, so what an earlier candidate left has to go first. After the break
        // the list holds the arguments of the chosen operation.
        values.clear();
        std::string why;
        if (call_args(world, candidate, arg, values, why) && candidate.fits(values))
        {
            op = &candidate;
            break;
        }
        // `why` is empty when every argument converted but fits() refused the list; a general text
        // then takes its place. The first candidate's reason is the one reported.
        if (first_error.empty())
            first_error = why.empty() ? what + ": takes " + std::to_string(candidate.arity) +
                                            " argument(s) that these do not fit (argument)"
                                      : why;
    }
    if (!op)
    {
        error = first_error;
        return false;
    }
    // Read before the call, so it is the path the object had when the operation started.
    if (object_path)
        *object_path = c->object().path();
    bool ok = true;
    world.guarded(*c, [&] {
        std::string why;
        Json value;
        // An operation without a return value uses the plain call and leaves `returned` empty,
        // which tells apply_due that there is nothing to record.
        const bool with_value = returned && op->call_returning;
        if (with_value ? !op->call_returning(*c, values, why, value) : !op->call(*c, values, why))
        {
            error = what + ": " + why + " (argument)";
            ok = false;
        }
        else if (with_value)
            *returned = std::move(value);
    });
    return ok;
}

// SDL's key names, spelled as SDL reports key presses ("escape" becomes "Escape"), and the game
// controller's ("Pad A") as written.
bool sdl_key_name(std::string& name)
{
    if (is_pad_key_name(name))
        return true;
    SDL_Keycode code = SDL_GetKeyFromName(name.c_str());
    if (code == SDLK_UNKNOWN)
        return false;
    // SDL's lookup ignores case, so the name is taken back from the key code. The caller's string
    // changes in place, which is how a parsed step gets the final spelling.
    name = SDL_GetKeyName(code);
    return true;
}
} // namespace

Object* find_script_object(World& world, const std::string& name)
{
    return find_named(world, name, [](Object&) { return true; });
}

bool call_by_name(World& world, const std::string& what, const std::string& object,
                  const Json& args, std::string& error)
{
    std::string type_name, op_name;
    // Script steps have this shape checked by the parser, but callers of this function hand in
    // their text directly.
    if (!split_what(what, type_name, op_name) || type_name.empty() || op_name.empty())
    {
        error = "\"" + what + "\": expected \"Component.Operation\" (argument)";
        return false;
    }
    return call_component(world, what, object, args, nullptr, nullptr, error);
}

struct InputScript::Impl
{
    ScriptFile file;
    // Parallel to file.steps: load_text sizes it, and apply_due uses one index for both.
    std::vector<bool> done;
    size_t first_pending = 0; // every step before it is done
    struct Watch
    {
        std::string what, object;
        // Tells "nothing read yet" from a null that was read: Transform.parent of a root is null
        // and must still be recorded the first time.
        bool has_last = false;
        Json last;
        Bound bound;
    };
    std::vector<Watch> watches;
    Json records = Json::array();

    void record(uint64_t frame, const std::string& what, const std::string& path, Json value)
    {
        records.push_back(
            {{"frame", frame}, {"what", what}, {"object", path}, {"value", std::move(value)}});
    }
};

InputScript::InputScript() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr has to be able to delete it.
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
    // Parsed into a local, so a script that fails to load leaves the current steps and their
    // progress as they were.
    ScriptFile file;
    if (!parse_script(text, label, sdl_key_name, file, error))
        return false;
    impl_->file = std::move(file);
    impl_->done.assign(impl_->file.steps.size(), false);
    impl_->first_pending = 0;
    return true;
}

void InputScript::set_call_observer(CallObserver observer)
{
    call_observer() = std::move(observer);
}

void InputScript::apply_settings(Services& services) const
{
    SettingsStore& store = services.settings();
    for (const auto& [key, value] : impl_->file.settings)
    {
        // The stored type picks the setter. read_settings stores integers, floats and texts, so
        // what is neither of the first two is a text.
        if (const int32_t* i = std::get_if<int32_t>(&value))
            store.set_int(key, *i);
        else if (const float* f = std::get_if<float>(&value))
            store.set_float(key, *f);
        else
            store.set_string(key, std::get<std::string>(value));
    }
}

namespace
{
void script_error(World& world, const std::string& text)
{
    world.add_fault("input script: " + text);
}
} // namespace

void InputScript::apply_due(World& world)
{
    using A = ScriptStep::Action;
    const uint64_t frame = world.time().frame();
    const double now = world.time().time();
    std::vector<ScriptStep>& steps = impl_->file.steps;
    // Moves the start past finished steps, so they are not scanned again in later frames. Finished
    // steps behind the first open one are skipped by their flag.
    while (impl_->first_pending < steps.size() && impl_->done[impl_->first_pending])
        ++impl_->first_pending;
    // The scan runs to the end instead of stopping at a step not yet due, because frame and time
    // steps can be mixed: one for 0.5 seconds may stand behind one for frame 100 and come first. A
    // step whose frame has already passed is still applied.
    for (size_t i = impl_->first_pending; i < steps.size(); ++i)
    {
        const ScriptStep& s = steps[i];
        // The 1e-9 absorbs rounding in the clock: a step at 0.3 is due when the clock shows
        // 0.2999999999, as 0.3 is not above 0.3000000009.
        if (impl_->done[i] || (s.by_frame ? s.frame > frame : s.time > now + 1e-9))
            continue;
        // Set before the step runs, so a failing step is reported once and not tried again in the
        // next frame.
        impl_->done[i] = true;
        std::string error;
        Input& in = world.input();
        switch (s.action)
        {
        case A::Pointer: {
            vec2 p = s.has_point ? vec2(s.x, s.y) : in.pointer_position();
            if (s.text == "down")
                in.press_pointer(p);
            else if (s.text == "move")
                in.move_pointer(p);
            else
                in.release_pointer(p);
            break;
        }
        case A::Click:
            if (!click(world, s.text, error))
                script_error(world, "click \"" + s.text + "\": " + error);
            break;
        case A::Call: {
            // Told before the call and whatever its outcome, so calls that fail are seen as well.
            if (call_observer())
                call_observer()(s.text, s.object, s.arg);
            std::optional<Json> value;
            std::string path;
            if (!call_component(world, s.text, s.object, s.arg, &value, &path, error))
                script_error(world, "call " + s.text + ": " + error);
            else if (value)
                impl_->record(frame, s.text, path, std::move(*value));
            break;
        }
        case A::Inspect: {
            Json value;
            std::string path;
            // A fresh Bound makes each inspect search by name anew, while a watch keeps its own
            // between frames.
            Bound bound;
            if (read_member(world, s.text, s.object, value, path, error, bound))
                impl_->record(frame, s.text, path, std::move(value));
            else
                script_error(world, "inspect " + s.text + ": " + error);
            break;
        }
        case A::Watch:
            if (!known_member(s.text, error))
                script_error(world, "watch " + s.text + ": " + error);
            else
                impl_->watches.push_back(Impl::Watch{s.text, s.object, false, Json(), Bound{}});
            break;
        case A::Key:
            in.set_key(s.text, s.down);
            break;
        case A::Quit:
            // Sets the flag and goes on; other steps due in this frame are still applied.
            quit_ = true;
            break;
        }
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
        if (!read_member(world, w.what, w.object, value, path, error, w.bound))
            continue; // the object may come and go with scenes; a watch records what exists
        // The readings 3, 3, 5 give two records, 3 and 5. The last value outlives its object, so a
        // successor that reads the same adds no record.
        if (w.has_last && value == w.last)
            continue;
        w.has_last = true;
        w.last = value;
        impl_->record(frame, w.what, path, std::move(value));
    }
}
} // namespace platform

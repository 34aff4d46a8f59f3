// Index: [SECTION] Files, [SECTION] Building entries, [SECTION] References,
// [SECTION] Validation, [SECTION] Library
#include "platform/data/scene_loader.h"

#include "platform/core/load_context.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

namespace platform
{
namespace
{
// [SECTION] Files
template <class Input> bool parse_json(Input&& input, Json& out, LoadContext& ctx)
{
    try
    {
        out = Json::parse(std::forward<Input>(input), nullptr, true, true);
        return true;
    }
    catch (const Json::exception& e)
    {
        // Syntax faults and numbers beyond a double (1e400) alike: the file is refused.
        ctx.error(std::string("not valid JSON: ") + e.what());
        return false;
    }
}

// Template and scene names are file names inside their folder: "../scenes/loader" or "/x" would
// read a file the game does not own.
bool name_stays_in_folder(std::string_view name)
{
    // The explicit length 3 keeps the NUL in the searched set; built from a bare literal, the view
    // would end before it. "loader.json" passes, "a/b", "a\b" and ".." do not.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Parsed straight from the file's stream: a whole-file text (and its copies) would be a large
// block taken at every scene load, which a fragmented heap can only place by growing.
bool read_json_file(const std::string& path, Json& out, LoadContext& ctx)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        ctx.error("cannot open the file");
        return false;
    }
    return parse_json(in, out, ctx);
}

// One file being built: its id scopes, the objects made, the components to validate.
struct Build
{
    Build(World& w, AssetLibrary& l, std::function<Object*(const std::string&, LoadContext&)> p)
        : world(w), library(l), prefab(std::move(p))
    {
    }
    World& world;
    AssetLibrary& library;
    std::function<Object*(const std::string&, LoadContext&)> prefab;
    // Scope 0 is there from the start, and its parent of -1 is what ends the walk in find_id.
    std::vector<std::unordered_map<std::string, Object*>> scopes{1};
    std::vector<int> scope_parent{-1};
    // Only objects without a parent entry, or the template itself, go here. Validation, waking and
    // cleanup start from this list, so an object must be added before its entry is applied, or a
    // fault in that entry would leave it behind.
    std::vector<Object*> roots;
};

// The keys apply_entry accepts. Not all are handled in its loop: transform, components and
// children are read after it, "prefab" by build_entry and "base" by load_prefab. A new key must be
// added here or it is reported as unknown.
const char* const kEntryKeys[] = {"name",      "id",         "tag",      "layer",  "active",
                                  "transform", "components", "children", "prefab", "base"};

bool known_entry_key(const std::string& k)
{
    for (const char* key : kEntryKeys)
        if (k == key)
            return true;
    return false;
}

// [SECTION] Building entries
void apply_entry(Build& b, const Json& e, Object& obj, bool onto_existing, LoadContext& ctx);

// Makes the object for one entry, either as a copy of a template or from nothing, then hands the
// rest of the entry to apply_entry. Both kinds stay dormant until build_from_json wakes the roots.
// Null means the entry was refused and the fault is already in ctx, so callers carry on with the
// next entry.
Object* build_entry(Build& b, const Json& e, Object* parent, LoadContext& ctx)
{
    if (!e.is_object())
    {
        ctx.error("wrong type: an object entry must be a JSON object");
        return nullptr;
    }
    std::string name =
        e.contains("name") && e["name"].is_string() ? e["name"].get<std::string>() : "";
    std::string saved_path = ctx.object_path;
    auto prefab_it = e.find("prefab");
    if (prefab_it != e.end())
    {
        if (!prefab_it->is_string())
        {
            // The object does not exist yet, so the path for this message is put together by hand
            // and taken back at once.
            ctx.object_path = saved_path + "/" + name;
            ctx.error("wrong type: \"prefab\" must be a template name");
            ctx.object_path = saved_path;
            return nullptr;
        }
        // No message is added on null, because load_prefab has already reported the reason to ctx.
        Object* tmpl = b.prefab(prefab_it->get<std::string>(), ctx);
        if (!tmpl)
            return nullptr;
        Object& obj = b.world.copy_dormant(*tmpl, parent);
        if (!parent)
            b.roots.push_back(&obj);
        // Passing true makes the entry an override: components and children the copy already has
        // are changed in place instead of being added a second time.
        apply_entry(b, e, obj, true, ctx);
        return &obj;
    }
    if (name.empty())
        name = "Object";
    Object& obj = b.world.create_dormant(name, parent);
    if (!parent)
        b.roots.push_back(&obj);
    apply_entry(b, e, obj, false, ctx);
    return &obj;
}

// Applies only the keys that are present. On a template copy, a "transform" holding just
// "position" leaves the copied rotation and scale as they were.
void load_transform(const Json& t, Object& obj, LoadContext& ctx)
{
    if (!t.is_object())
    {
        ctx.error("wrong type: \"transform\" must be an object");
        return;
    }
    for (auto it = t.begin(); it != t.end(); ++it)
    {
        ctx.field_path = "transform." + it.key();
        if (it.key() == "position")
        {
            vec3 p;
            // The value is decoded into a local first, so a refused one never reaches the object.
            if (FieldCodec<vec3>::load(it.value(), p, ctx))
                obj.transform().set_local_position(p);
        }
        else if (it.key() == "rotation")
        {
            quat q;
            if (FieldCodec<quat>::load(it.value(), q, ctx))
                obj.transform().set_local_rotation(q);
        }
        else if (it.key() == "scale")
        {
            vec3 s;
            if (FieldCodec<vec3>::load(it.value(), s, ctx))
                obj.transform().set_local_scale(s);
        }
        else
            ctx.error("unknown field \"" + it.key() + "\" (position, rotation, scale)");
    }
    // Cleared so that later messages about this object do not name a transform field.
    ctx.field_path.clear();
}

// Finds or adds the component an entry speaks of, then loads its fields by name through the
// registry. A fault in one field does not stop the others, so a single load reports them all.
void load_component(Build& b, const Json& ce, Object& obj, bool onto_existing,
                    std::unordered_map<const TypeInfo*, int>& seen, LoadContext& ctx)
{
    if (!ce.is_object() || !ce.contains("type") || !ce["type"].is_string())
    {
        ctx.error("a component entry needs a \"type\" text");
        return;
    }
    std::string type_name = ce["type"].get<std::string>();
    const TypeInfo* type = find_type(type_name);
    if (!type)
    {
        ctx.field_path = type_name;
        ctx.error("unknown component type \"" + type_name + "\"");
        ctx.field_path.clear();
        return;
    }
    Component* c = nullptr;
    // Counts the entries of this type so far, starting at 0, to pair the nth entry with the nth
    // component of that type. If a copy has two components of a type, the first two entries change
    // them in order and a third entry adds a new one.
    int nth = seen[type]++;
    if (onto_existing)
    {
        int k = 0;
        for (Component* existing : obj.components())
            if (&existing->type() == type && k++ == nth)
            {
                c = existing;
                break;
            }
    }
    // Reached for every entry of a new object, so two entries of one type give it two components,
    // and on a copy for entries beyond those it already has.
    if (!c)
        c = b.world.add_component_dormant(obj, *type);
    // Field addresses are worked out from this pointer, not from the Component pointer.
    void* self = type->self(c);
    for (auto it = ce.begin(); it != ce.end(); ++it)
    {
        if (it.key() == "type")
            continue;
        ctx.field_path = type_name + "." + it.key();
        // Handled before the registry lookup, since it goes through set_enabled and not through a
        // registered field.
        if (it.key() == "enabled")
        {
            bool on = true;
            if (FieldCodec<bool>::load(it.value(), on, ctx))
                c->set_enabled(on);
            continue;
        }
        const FieldInfo* f = type->field(it.key());
        if (!f)
        {
            ctx.error("unknown field \"" + it.key() + "\" of " + type_name);
            continue;
        }
        f->type->load(it.value(), f->address(self), ctx);
    }
    ctx.field_path.clear();
    (void)b;
}

// Applies an entry in a fixed order whatever the order of its keys: name, simple fields,
// transform, components, children. Faults are collected in ctx and the work goes on, so the object
// may be half set on return; the callers drop the whole tree once ctx has failed.
void apply_entry(Build& b, const Json& e, Object& obj, bool onto_existing, LoadContext& ctx)
{
    std::string saved_path = ctx.object_path;
    // The name comes before everything else because the object path in all later messages is made
    // from it.
    if (e.contains("name") && e["name"].is_string())
        obj.name = e["name"].get<std::string>();
    ctx.object_path = saved_path + "/" + obj.name;

    for (auto it = e.begin(); it != e.end(); ++it)
    {
        const std::string& k = it.key();
        const Json& v = it.value();
        if (!known_entry_key(k))
        {
            ctx.error("unknown field \"" + k + "\" of an object entry");
            continue;
        }
        ctx.field_path = k;
        if (k == "name" && !v.is_string())
            ctx.error("wrong type: expected a text");
        else if (k == "id")
        {
            // emplace leaves an existing id alone, so after a duplicate the id still means the
            // first object, and the second one is only reported.
            if (!v.is_string() || v.get<std::string>().empty())
                ctx.error("wrong type: an id is a non-empty text");
            else if (!b.scopes[static_cast<size_t>(ctx.scope)]
                          .emplace(v.get<std::string>(), &obj)
                          .second)
                ctx.error("the id \"" + v.get<std::string>() + "\" is used twice in this file");
        }
        else if (k == "tag")
            FieldCodec<std::string>::load(v, obj.tag, ctx);
        else if (k == "layer")
        {
            int layer = 0;
            if (FieldCodec<int>::load(v, layer, ctx))
            {
                // Both ends are allowed: 0 and 31 are stored, while -1 and 32 are reported and
                // leave the layer unchanged.
                if (layer < 0 || layer > 31)
                    ctx.error("bad index: a layer is 0..31, got " + std::to_string(layer));
                else
                    obj.layer = layer;
            }
        }
        else if (k == "active")
        {
            bool on = true;
            if (FieldCodec<bool>::load(v, on, ctx))
                obj.set_active(on);
        }
        ctx.field_path.clear();
    }
    if (auto t = e.find("transform"); t != e.end())
        load_transform(*t, obj, ctx);
    if (auto cs = e.find("components"); cs != e.end())
    {
        if (!cs->is_array())
            ctx.error("wrong type: \"components\" must be a list");
        else
        {
            // Made anew for each entry, so the pairing of entries with components starts from 0
            // for every object.
            std::unordered_map<const TypeInfo*, int> seen;
            for (const Json& ce : *cs)
                load_component(b, ce, obj, onto_existing, seen, ctx);
        }
    }
    if (auto ch = e.find("children"); ch != e.end())
    {
        if (!ch->is_array())
            ctx.error("wrong type: \"children\" must be a list");
        else
            for (const Json& child : *ch)
            {
                // On a template copy, an entry naming an existing child changes that child.
                Object* existing = nullptr;
                // A child entry with its own "prefab" is never matched by name; it always adds a
                // new copy. The same holds for an entry without a text name, which has nothing to
                // match by.
                if (onto_existing && child.is_object() && !child.contains("prefab") &&
                    child.contains("name") && child["name"].is_string())
                    for (Object* c : obj.children())
                        if (c->name == child["name"].get<std::string>())
                            existing = c;
                if (existing)
                {
                    std::string p = ctx.object_path;
                    apply_entry(b, child, *existing, true, ctx);
                    ctx.object_path = p;
                }
                else
                {
                    std::string p = ctx.object_path;
                    build_entry(b, child, &obj, ctx);
                    ctx.object_path = p;
                }
            }
    }
    // Gives the caller its path back, so the next sibling's messages do not grow out of this
    // object's path.
    ctx.object_path = saved_path;
}

// [SECTION] References
Object* find_id(Build& b, int scope, const std::string& id)
{
    // Searches from the given scope outwards, so an id in an inner scope hides the same id further
    // out. Scope 0 has parent -1, which ends the loop.
    for (int s = scope; s >= 0; s = b.scope_parent[static_cast<size_t>(s)])
    {
        auto& map = b.scopes[static_cast<size_t>(s)];
        if (auto it = map.find(id); it != map.end())
            return it->second;
    }
    return nullptr;
}

// Fills the reference slots noted while the entries were read. It has to run after the last entry
// is built, because a reference may name an object that comes later in the file. A slot whose
// reference fails is not written, and the fault makes the load fail.
void resolve_refs(Build& b, LoadContext& ctx)
{
    for (const LoadContext::DeferredRef& d : ctx.deferred)
    {
        // The place of the fault was stored with the reference, as the paths in ctx have moved on
        // by now.
        auto fail = [&](const std::string& why) { ctx.add_errors({d.where + why}); };
        const std::string& text = d.text;
        Object* target = nullptr;
        std::string component;
        if (text.rfind("#", 0) == 0)
        {
            // For "#door/Lid" the slash is at 5, so the id is the 4 characters "door" and the
            // component is "Lid". Without a slash, the whole text after the "#" is the id.
            size_t slash = text.find('/');
            std::string id =
                text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
            if (slash != std::string::npos)
                component = text.substr(slash + 1);
            target = find_id(b, d.scope, id);
            if (!target)
            {
                fail("no object \"#" + id + "\"");
                continue;
            }
        }
        else if (text.rfind("prefab:", 0) == 0)
        {
            // Skips the 7 characters of "prefab:". In "prefab:gem/Lid" this leaves the name "gem"
            // and the component "Lid".
            std::string rest = text.substr(7);
            size_t slash = rest.find('/');
            std::string name = rest.substr(0, slash);
            if (slash != std::string::npos)
                component = rest.substr(slash + 1);
            // May load a template file in the middle of this loop. load_prefab gathers that
            // template's references in a context of its own, so the list being walked here does
            // not change.
            target = b.prefab(name, ctx);
            if (!target)
                continue; // the prefab's own faults are already listed
        }
        else
        {
            fail("bad reference \"" + text +
                 "\": expected \"#id\", \"#id/Component\" or \"prefab:name\"");
            continue;
        }
        if (d.kind->wants_object)
        {
            if (!component.empty())
            {
                fail("a reference to an object cannot name a component (\"" + text + "\")");
                continue;
            }
            // The slot stores the target's index and generation, not a pointer to it.
            d.slot->index = target->handle_index();
            d.slot->generation = target->handle_generation();
            continue;
        }
        Component* found = nullptr;
        // Takes the first component that fits, in the object's own order. Without a component
        // name, any component the field's kind accepts will do; with one, both the name and the
        // kind must fit.
        for (Component* c : target->components())
            if ((component.empty() || c->type().name == component) && d.kind->accepts(c))
            {
                found = c;
                break;
            }
        if (!found)
        {
            fail(component.empty()
                     ? "\"" + text + "\" has no component of the kind this field holds"
                     : "no component " + component + " of the right kind on \"" + text + "\"");
            continue;
        }
        d.slot->index = found->handle_index();
        d.slot->generation = found->handle_generation();
    }
    ctx.deferred.clear();
}

// [SECTION] Validation
void validate(Object& o, std::span<Object* const> roots, LoadContext& ctx)
{
    // Goes through the whole tree and gathers the faults of every component before returning, so
    // one load lists them together.
    std::vector<std::string> faults;
    for (Component* c : o.components())
    {
        const TypeInfo& t = c->type();
        check_fields(t.self(c), t, ctx.file + ": " + o.path() + ": " + t.name + ".", faults, roots);
    }
    ctx.add_errors(faults);
    for (Object* child : o.children())
        validate(*child, roots, ctx);
}

// Display paths of dormant trees lack the scene prefix; the object's own path is enough.
void destroy_all(World& w, std::vector<Object*>& roots)
{
    for (Object* r : roots)
        w.destroy_immediate(*r);
    // The pointers are dead after the loop, so the list must not keep them.
    roots.clear();
}
} // namespace

// [SECTION] Library
AssetLibrary::AssetLibrary(std::string assets_dir) : dir_(std::move(assets_dir)) {}

// Replaces the list of scenes with the one in the file. A bad entry is reported and left out while
// the good ones are kept, so the list can be filled even though the result is false.
bool AssetLibrary::read_build_list(std::vector<std::string>& errors)
{
    LoadContext ctx;
    ctx.file = dir_ + "/scenes/build.json";
    Json j;
    if (read_json_file(ctx.file, j, ctx))
    {
        if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
            ctx.error("expected {\"scenes\": [file, ...]}");
        else
        {
            // Emptied only once the file has the right shape; an unreadable or malformed file
            // leaves the earlier list in place.
            scenes_.clear();
            for (const Json& s : j["scenes"])
                if (!s.is_string())
                    ctx.error("scenes: every entry is a file name");
                else if (!name_stays_in_folder(s.get<std::string>()))
                    ctx.error("scenes: \"" + s.get<std::string>() +
                              "\" is not a file name inside the scenes folder");
                else
                    scenes_.push_back(s.get<std::string>());
        }
    }
    errors.insert(errors.end(), ctx.errors().begin(), ctx.errors().end());
    return !ctx.failed();
}

namespace
{
// Works in a fixed order: build all entries, resolve references, validate, and only then wake.
// Null results of build_entry are passed over so that all entries get checked, and ctx.failed()
// decides at the end.
bool build_from_json(World& world, AssetLibrary& lib, const Json& j, LoadContext& ctx,
                     std::function<Object*(const std::string&, LoadContext&)> prefab)
{
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    {
        ctx.error("a scene is {\"objects\": [entries]}");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects")
            ctx.error("unknown field \"" + it.key() + "\" of a scene");
    Build b{world, lib, std::move(prefab)};
    for (const Json& e : j["objects"])
        build_entry(b, e, nullptr, ctx);
    // Must come before validate, which would otherwise look at reference fields not yet filled.
    resolve_refs(b, ctx);
    for (Object* r : b.roots)
        validate(*r, b.roots, ctx);
    // Any fault counts here, even an unknown top-level key, and takes down everything built so far
    // while it is still dormant.
    if (ctx.failed())
    {
        destroy_all(world, b.roots);
        return false;
    }
    // Every object is created before any of them wakes.
    for (Object* r : b.roots)
        world.wake(*r);
    return true;
}
} // namespace

bool AssetLibrary::build_scene_text(World& world, std::string_view text, const std::string& label,
                                    std::vector<std::string>& errors)
{
    LoadContext ctx;
    ctx.services = &world.services();
    ctx.file = label;
    Json j;
    // Nothing is built from text that does not parse, as the second call is then skipped.
    bool ok = parse_json(std::string_view(text), j, ctx) &&
              build_from_json(world, *this, j, ctx, [&](const std::string& n, LoadContext& c) {
                  return load_prefab(world, n, c);
              });
    errors.insert(errors.end(), ctx.errors().begin(), ctx.errors().end());
    return ok && !ctx.failed();
}

bool AssetLibrary::build_scene_file(World& world, const std::string& path,
                                    std::vector<std::string>& errors)
{
    LoadContext ctx;
    ctx.services = &world.services();
    ctx.file = path;
    Json j;
    bool ok = read_json_file(path, j, ctx) &&
              build_from_json(world, *this, j, ctx, [&](const std::string& n, LoadContext& c) {
                  return load_prefab(world, n, c);
              });
    errors.insert(errors.end(), ctx.errors().begin(), ctx.errors().end());
    return ok && !ctx.failed();
}

bool AssetLibrary::build_scene(World& world, int build_index, std::vector<std::string>& errors)
{
    // The list is read on first need. The result is not tested: if the list stays empty,
    // scene_count() is 0 and the range check below refuses every index.
    if (scenes_.empty())
        read_build_list(errors);
    if (build_index < 0 || build_index >= scene_count())
    {
        errors.push_back(dir_ + "/scenes/build.json: bad index: no scene with build index " +
                         std::to_string(build_index));
        return false;
    }
    return build_scene_file(world, dir_ + "/scenes/" + scenes_[static_cast<size_t>(build_index)],
                            errors);
}

Object* AssetLibrary::prefab(World& world, std::string_view name, std::vector<std::string>& errors)
{
    LoadContext ctx;
    ctx.services = &world.services();
    Object* o = load_prefab(world, std::string(name), ctx);
    errors.insert(errors.end(), ctx.errors().begin(), ctx.errors().end());
    return o;
}

// Returns the template of this name for this world, from the cache or from its file. A null result
// comes with at least one fault in outer. Loading is recursive, through "base", nested "prefab"
// entries and "prefab:" references.
Object* AssetLibrary::load_prefab(World& world, const std::string& name, LoadContext& outer)
{
    if (auto it = prefabs_.find(name); it != prefabs_.end())
    {
        // Templates belong to the world that loaded them; a later world loads its own.
        Object* cached = it->second.get();
        if (cached && &cached->world() == &world)
            return cached;
        // emplace at the end does not replace an existing key, so the old entry has to go first.
        prefabs_.erase(it);
    }
    // If a has base b and b holds a child made from a, loading_ is {a, b} when a is asked for
    // again, and the load stops here. The cache cannot hide this, since a template enters it only
    // when finished.
    for (const std::string& l : loading_)
        if (l == name)
        {
            outer.error("template \"" + name + "\" refers to itself through its own templates");
            return nullptr;
        }
    if (!name_stays_in_folder(name))
    {
        outer.error("bad template name \"" + name + "\": a file name inside the prefabs folder");
        return nullptr;
    }
    // A separate context lets the faults name the template's own file; they are passed on to outer
    // when the load fails.
    LoadContext ctx;
    ctx.services = &world.services();
    ctx.file = dir_ + "/prefabs/" + name + ".json";
    Json j;
    // Tested apart from the read so that a missing template is reported by its name.
    if (!std::ifstream(ctx.file).good())
    {
        outer.error("no template \"" + name + "\" (" + ctx.file + " does not exist)");
        return nullptr;
    }
    if (!read_json_file(ctx.file, j, ctx))
    {
        outer.add_errors(ctx.errors());
        return nullptr;
    }
    // From here to the pop_back there must be no early return, or the name would stay listed and
    // later loads of it would be refused as cycles.
    loading_.push_back(name);
    auto prefab_fn = [&](const std::string& n, LoadContext& c) { return load_prefab(world, n, c); };
    // The template gets its own id scopes, so "#id" in a scene does not find ids from inside a
    // template's file.
    Build b{world, *this, prefab_fn};
    Object* root = nullptr;
    if (!j.is_object())
        ctx.error("a template is one object entry");
    else if (auto base = j.find("base"); base != j.end())
    {
        // A derived template: a copy of its base with this entry's changes on top.
        Object* base_obj =
            base->is_string() ? load_prefab(world, base->get<std::string>(), ctx) : nullptr;
        if (!base->is_string())
            ctx.error("wrong type: \"base\" must be a template name");
        if (base_obj)
        {
            root = &world.copy_dormant(*base_obj, &world.template_holder());
            // A derived template without a "name" goes by its own file name and not by that of its
            // base.
            root->name = name;
            b.roots.push_back(root);
            apply_entry(b, j, *root, true, ctx);
        }
    }
    else
    {
        root = &world.create_template(name);
        b.roots.push_back(root);
        apply_entry(b, j, *root, false, ctx);
    }
    // Still inside the loading_ entry, so a "prefab:" reference from a template to itself is
    // refused as a cycle as well.
    resolve_refs(b, ctx);
    for (Object* r : b.roots)
        validate(*r, b.roots, ctx);
    loading_.pop_back();
    if (ctx.failed() || !root)
    {
        destroy_all(world, b.roots);
        outer.add_errors(ctx.errors());
        return nullptr;
    }
    root->name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : name;
    // Only a template that passed every check is kept; a refused one is read again the next time
    // it is asked for.
    prefabs_.emplace(name, Ref<Object>(root));
    return root;
}

namespace
{
void dump_entry(const Object& o, Json& out)
{
    out["name"] = o.name;
    out["tag"] = o.tag;
    out["layer"] = o.layer;
    out["active"] = o.active_self();
    const Transform& t = o.transform();
    FieldCodec<vec3>::dump(t.local_position(), out["transform"]["position"]);
    FieldCodec<quat>::dump(t.local_rotation(), out["transform"]["rotation"]);
    FieldCodec<vec3>::dump(t.local_scale(), out["transform"]["scale"]);
    Json& comps = out["components"] = Json::array();
    for (const Component* c : o.components())
    {
        Json ce = {{"type", c->type().name}, {"enabled", c->enabled()}};
        // self() takes a non-const pointer, hence the cast; the dump below only reads through it.
        void* self = c->type().self(const_cast<Component*>(c));
        for (const FieldInfo& f : c->type().fields)
            f.type->dump(f.address(self), ce[f.name]);
        comps.push_back(std::move(ce));
    }
    Json& children = out["children"] = Json::array();
    for (const Object* child : o.children())
    {
        // The empty object is added first and filled in place, so finished subtrees are not copied
        // at each level.
        children.push_back(Json::object());
        dump_entry(*child, children.back());
    }
}
} // namespace

std::string dump_tree(const Object& root)
{
    Json j;
    dump_entry(root, j);
    return j.dump(2);
}

std::string dump_scene(const World& world)
{
    Json j = {{"objects", Json::array()}};
    for (const Object* r : world.roots())
        if (r->handle_index() != 0)
        {
            j["objects"].push_back(Json::object());
            dump_entry(*r, j["objects"].back());
        }
    return j.dump(2);
}

void install_scene_builder(World& world, AssetLibrary& library, SceneRefused on_refused)
{
    // The library is held by reference and must outlive the builder; the callback is copied.
    // scene_count() is read once, here, so read_build_list has to run earlier for it to be more
    // than 0.
    world.set_scene_builder(
        [&library, on_refused](World& w, int index) {
            std::vector<std::string> errors;
            bool ok = library.build_scene(w, index, errors);
            for (const std::string& e : errors)
                w.add_fault(e);
            if (!ok && on_refused)
                on_refused(w, index, errors);
            return ok;
        },
        library.scene_count());
}
} // namespace platform

// The world: the live scene's objects, the prefab templates, time, random numbers, input, routines
// and delayed calls, and the frame loop that calls everything in the engine contract's order.
// Engine rooms (physics, animation, rendering, audio) join the frame as Subsystems.
#pragma once

#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/pool.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"
#include "platform/core/timer_queue.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace platform
{
class Services;

class Subsystem
{
public:
    virtual ~Subsystem() = default;
    virtual void physics_step(float /*step*/) {}  // step 2: step the physics world
    virtual void after_physics_step() {}          // step 2: deliver contact callbacks
    virtual void animate(float /*delta_time*/) {} // step 6: clips, animators, particles
    virtual void render() {}                      // step 8
    virtual void before_scene_unload() {}         // the old scene is about to go
    virtual void after_scene_load() {}
};

struct CopyLayout;

// How to copy one template: its objects in creation order (each before its components, a parent
// before its children), built at its first copy and again after any template changes shape.
struct CopyPlan
{
    struct Node
    {
        const Object* source;
        uint32_t parent; // node index; the root's is unused
        uint32_t first_component;
        uint32_t component_count;
        uint32_t child_count;
    };
    uint32_t id = 0;    // what the world's copy slots name it by
    uint64_t shape = 0; // the world's template shape it was built for
    std::vector<Node> nodes;
    std::vector<const Component*> components; // node by node
    std::vector<RawRef> sources;              // by slot: each object, then its components
};

// A configuration fault met in play: logged once, listed in the report, and the run goes on.
void report_fault(const Component& c, std::string_view field, std::string_view message);
void report_fault(std::string_view text);

struct Fault
{
    uint64_t frame;
    std::string text;
};

class World
{
public:
    // The services are the caller's and outlive the world.
    explicit World(Services& services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world whose frame is running or was made last; faults without an owner go here.
    static World* current();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    Scheduler& scheduler() { return scheduler_; }
    Services& services() const { return *services_; }

    // [SECTION] Objects
    // A new empty object, live and active at once (top of the scene when parent is null).
    Object& create_object(std::string_view name = "Object", Object* parent = nullptr);
    Component* add_component(Object& o, const TypeInfo& type);
    Object& instantiate(const Object& original);
    Object& instantiate(const Object& original, vec3 position, quat rotation);
    Object& instantiate(const Object& original, Object& parent);
    template <class T> T& instantiate(const T& original_component, vec3 position, quat rotation);
    template <class T> T& instantiate(const T& original_component, Object& parent);
    // Takes effect at the end of the frame at which `delay` seconds of scaled time have passed.
    void destroy(Object& o, float delay = 0);
    void destroy(Component& c, float delay = 0);
    void destroy_immediate(Object& o);

    const PooledList<Object*>& roots() const { return roots_; }
    Object* find(std::string_view name) const; // first active object of that name
    Object* find_with_tag(std::string_view tag) const;
    template <class T> void find_objects_of_type(std::vector<T*>& out) const;
    template <class T> T* find_object_of_type() const;
    // Components of that kind in the scene, inactive and disabled ones too: the most a find or a
    // walk of the scene can list, for lists that keep room ahead.
    template <class T> size_t count_of_type() const;
    size_t object_count() const { return live_objects_; }
    const Pool<Object>& object_blocks() const { return object_blocks_; } // live and kept objects
    uint64_t objects_made() const { return objects_made_; } // ever, templates and copies included

    // [SECTION] Moved objects
    // While on, each live object whose own pose is written is listed, once until taken: a room that
    // keeps copies of poses (physics) looks at those and what lies below them, not at everything.
    void log_moves(bool on) { logging_moves_ = on; }
    // The objects listed since the last take, destroyed ones left out; `out` is emptied first and
    // its room becomes the next list's.
    void take_moved(std::vector<Object*>& out);

    // [SECTION] Templates (prefabs): inactive, never awake, outlive scenes.
    Object& create_template(std::string_view name);
    Object* find_template(std::string_view name) const;
    Object& template_holder() { return *template_holder_; }

    // [SECTION] Building objects from data without waking them, then waking the whole tree.
    Object& create_dormant(std::string_view name, Object* parent);
    Component* add_component_dormant(Object& o, const TypeInfo& type);
    Object& copy_dormant(const Object& original, Object* parent);
    void wake(Object& root); // joins the live scene; awake/on_enable of what is active

    // [SECTION] Scenes
    using SceneBuilder = std::function<bool(World&, int build_index)>;
    // `scene_count`: how many build indices the builder has (0 .. count - 1).
    void set_scene_builder(SceneBuilder builder, int scene_count)
    {
        scene_builder_ = std::move(builder);
        scene_count_ = scene_count;
    }
    int scene_count() const { return scene_count_; }
    void load_scene(int build_index); // at the end of this frame
    bool load_scene_now(int build_index);
    int active_scene() const { return active_scene_; }
    // Counts every finished load, so a reload of the same build index is told apart from staying.
    uint64_t scene_loads() const { return scene_loads_; }
    std::function<void(int build_index)> on_scene_loaded;

    // [SECTION] The frame
    void frame(double real_dt);
    std::function<void()> before_input_sample; // scripted input injects here
    std::function<void()> after_frame;         // watches and reports read here

    // [SECTION] Subsystems
    void add_subsystem(std::unique_ptr<Subsystem> s, std::type_index key);
    template <class S> S& subsystem();
    template <class S> S* find_subsystem() const;

    // [SECTION] Delayed calls by name
    bool invoke(Component& c, std::string_view op, float delay, float every, bool repeating);
    void cancel_invoke(Component& c, std::string_view op = {});
    bool is_invoking(const Component& c, std::string_view op) const;

    // [SECTION] Faults
    void add_fault(std::string text);
    const std::vector<Fault>& faults() const { return faults_; }
    // Calls a hook of c. A missing reference ends the call, not the frame; any other exception
    // stops the process (see end_callback_on_exception).
    template <class F> void guarded(Component& c, F&& f);

private:
    friend class Object;
    friend class Component;
    friend class Scheduler;
    friend class Transform;

    void pose_written(Object& o)
    {
        if (!logging_moves_)
            return;
        o.pose_logged_ = true;
        moved_.push_back(&o);
    }
    Object* new_object(std::string_view name, Object* parent, bool live);
    void free_object(Object* o);
    Component* new_component(Object& o, const TypeInfo& type);
    CopyPlan& plan_for(const Object& original);
    void build_plan(CopyPlan& plan, const Object& original);
    void add_to_plan(CopyPlan& plan, const Object& o, uint32_t parent);
    void forget_plan(CopyPlan& plan); // its copy slots go; the plan is empty
    void copy_component(const Component& src, Object& dst);
    void wake_copy(Object& root);
    // Templates change shape at load (objects and components added, moved or destroyed): the
    // copy plans built before are built again at their next copy.
    void template_changed(const Object& o)
    {
        if (o.template_)
            ++template_shape_;
    }
    void activate_changed(Object& o, bool was_active);
    void set_live(Object& o, bool live);
    void notify_parent_changed(Object& o);
    void notify_active(Object& o, bool active);
    void awake_component(Component& c);
    void enable_component(Component& c);
    void disable_component(Component& c);
    void set_component_enabled(Component& c, bool enabled);
    void run_starts();
    void run_fixed_updates();
    struct HookList
    {
        std::vector<Component*> components;
        uint64_t dropped_seen = 0; // dropped_hook_count() when the list was last pruned
    };
    template <uint32_t Bit> void run_updates(HookList& list);
    void run_invokes();
    void run_destructions();
    void destroy_now(Object& o);
    void destroy_component_now(Component& c);
    void end_component(Component& c);
    void release_storage(Component& c); // destructs it; its fields' storage goes to the spares
    // A type's field spares, made with its first copy.
    std::vector<std::unique_ptr<FieldSpares>>& spares_of(const TypeInfo& type);
    void unload_scene();
    void reserve_for_busier_scenes();
    void compact_components();
    void compact_roots();

    Services* services_;
    Time time_;
    Random random_;
    Input input_;
    Scheduler scheduler_;

    Pool<Object> object_blocks_;
    std::vector<Object*> object_pool_; // freed objects, kept built for reuse
    PooledList<Object*> roots_;
    Object* template_holder_ = nullptr;
    size_t live_objects_ = 0;
    uint64_t objects_made_ = 0;

    std::vector<Component*> components_; // creation order; dead ones compacted at frame end
    // components_ split by exact type (TypeInfo::index), each in the same order: look-ups by kind
    // read only the lists of the types that are of that kind.
    std::vector<std::vector<Component*>> by_type_;
    std::vector<uint32_t> dead_types_; // types with a component ended since the last compaction
    std::vector<bool> type_has_dead_;
    uint32_t joins_ = 0; // Component::joined_ of the last component to join
    void join_live(Component* c);
    void renumber_joins();
    static bool found_by_type(const Component& c)
    {
        return !c.run_.dead && c.run_.enabled && c.object_->active_in_hierarchy();
    }
    // Per-hook call lists, in creation order: only components whose type overrides the hook.
    HookList hook_lists_[3];
    void join_hook_lists(Component* c);
    std::vector<Object*> freed_objects_; // back to the pool once roots_ is compacted
    // By type index, then by the type's kept field: storage of destroyed copies' fields.
    std::vector<std::vector<std::unique_ptr<FieldSpares>>> field_spares_;
    bool logging_moves_ = false;
    std::vector<Object*> moved_;
    bool tearing_down_ = false;
    bool roots_dirty_ = false;
    std::vector<Component*> pending_start_;
    std::vector<Component*> start_scratch_;
    bool components_dirty_ = false;

    struct PendingDestroy
    {
        RawRef target;
        bool is_object;
        double due;
    };
    std::vector<PendingDestroy> destroys_;
    std::vector<PendingDestroy> destroy_scratch_;

    struct PendingInvoke
    {
        RawRef target;
        const OpInfo* op;
        float every;
        bool repeating;
    };
    TimerQueue<PendingInvoke> invokes_; // scaled time
    std::vector<Timer<PendingInvoke>> invoke_scratch_;

    SceneBuilder scene_builder_;
    int scene_count_ = 0;
    int active_scene_ = -1;
    uint64_t scene_loads_ = 0;
    int pending_scene_ = -1;
    bool in_frame_ = false;

    std::vector<std::pair<std::type_index, std::unique_ptr<Subsystem>>> subsystems_;
    std::vector<Fault> faults_;
    std::vector<std::string> fault_texts_;
    // [0] is for copies of objects that are no templates, which keep no plan.
    std::vector<std::unique_ptr<CopyPlan>> plans_;
    std::vector<CopyPlan*> free_plans_;
    std::vector<CopySlot> copy_slots_; // by template handle index
    uint64_t template_shape_ = 1;
    // The copy being made, in creation order: objects and the handles of every slot.
    std::vector<Object*> copy_objects_;
    std::vector<RawRef> copy_refs_;
    std::vector<std::pair<char*, const CopyLayout*>> copy_remaps_; // components holding references
    bool copy_quiet_ = false; // no type of the copy has awake or enable hooks
};

// [SECTION] Templates
template <class T> void World::find_objects_of_type(std::vector<T*>& out) const
{
    const size_t first = out.size();
    // Room for the inactive ones too (in powers of two): a list kept across frames does not grow
    // when one of them wakes from a pool.
    out.reserve(first + std::bit_ceil(count_of_type<T>()));
    int lists = 0;
    for (const std::vector<Component*>& list : by_type_)
    {
        if (list.empty() || !is_kind_of<T>(*list.front()))
            continue;
        ++lists;
        for (Component* c : list)
            if (found_by_type(*c))
                out.push_back(static_cast<T*>(c));
    }
    // Finds of several types go back into the order they joined the scene in (sorting in place
    // takes nothing from the heap).
    if (lists > 1)
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                  [](const T* a, const T* b) {
                      return static_cast<const Component*>(a)->joined_ <
                             static_cast<const Component*>(b)->joined_;
                  });
}

template <class T> size_t World::count_of_type() const
{
    size_t n = 0;
    for (const std::vector<Component*>& list : by_type_)
        if (!list.empty() && is_kind_of<T>(*list.front()))
            n += list.size();
    return n;
}

template <class T> T* World::find_object_of_type() const
{
    Component* best = nullptr;
    for (const std::vector<Component*>& list : by_type_)
    {
        if (list.empty() || !is_kind_of<T>(*list.front()))
            continue;
        for (Component* c : list)
            if (found_by_type(*c))
            {
                if (!best || c->joined_ < best->joined_)
                    best = c;
                break;
            }
    }
    return static_cast<T*>(best);
}

template <class S> S* World::find_subsystem() const
{
    for (auto& [key, s] : subsystems_)
        if (key == std::type_index(typeid(S)))
            return static_cast<S*>(s.get());
    return nullptr;
}

template <class S> S& World::subsystem()
{
    if (S* s = find_subsystem<S>())
        return *s;
    auto owned = std::make_unique<S>(*this);
    S& ref = *owned;
    add_subsystem(std::move(owned), std::type_index(typeid(S)));
    return ref;
}

template <class T> T& World::instantiate(const T& original, vec3 position, quat rotation)
{
    const Object& src = original.object();
    size_t index = 0;
    while (src.components()[index] != &original)
        ++index;
    Object& copy = instantiate(src, position, rotation);
    return *static_cast<T*>(copy.components()[index]);
}

template <class T> T& World::instantiate(const T& original, Object& parent)
{
    const Object& src = original.object();
    size_t index = 0;
    while (src.components()[index] != &original)
        ++index;
    Object& copy = instantiate(src, parent);
    return *static_cast<T*>(copy.components()[index]);
}

// Called from a catch block around one callback or routine of c. A missing reference is the one
// exception the design expects: the fault is reported once and the frame goes on. Anything else
// is a programming error: the process stops with its message and c's path.
void end_callback_on_exception(const Component& c);

template <class F> void World::guarded(Component& c, F&& f)
{
    try
    {
        f();
    }
    catch (...)
    {
        end_callback_on_exception(c);
    }
}
} // namespace platform

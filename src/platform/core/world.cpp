// Index: [SECTION] Objects and components, [SECTION] Activation, [SECTION] Copies,
// [SECTION] Destruction, [SECTION] Delayed calls, [SECTION] Scenes, [SECTION] The frame,
// [SECTION] Faults
#include "platform/core/world.h"

#include "platform/core/assert.h"
#include "platform/core/log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform
{
namespace
{
World* g_current = nullptr;
}

World* World::current()
{
    return g_current;
}

World::World(Services& services) : services_(&services), scheduler_(time_)
{
    g_current = this;
    plans_.push_back(std::make_unique<CopyPlan>());
    plans_.back()->id = 1;
    template_holder_ = new_object("Templates", nullptr, false);
    template_holder_->active_self_ = false;
    template_holder_->template_ = true;
}

World::~World()
{
    tearing_down_ = true; // nothing is copied any more: the spares would be freed unused
    scheduler_.stop_all();
    // Destroy what is left without callbacks into gameplay beyond on_destroy.
    while (!roots_.empty())
    {
        Object* r = roots_.back();
        destroy_now(*r);
        if (!roots_.empty() && roots_.back() == r)
            roots_.pop_back(); // else on_destroy made a new root: it goes next
    }
    destroy_now(*template_holder_);
    compact_roots();
    compact_components();
    for (Object* o : object_pool_)
    {
        o->~Object();
        object_blocks_.release(o);
    }
    subsystems_.clear();
    if (g_current == this)
        g_current = nullptr;
}

// [SECTION] Objects and components
Object* World::new_object(std::string_view name, Object* parent, bool live)
{
    ++objects_made_;
    Object* o;
    if (!object_pool_.empty())
    {
        o = object_pool_.back();
        object_pool_.pop_back();
    }
    else
        o = new (object_blocks_.allocate()) Object(*this);
    o->name.assign(name);
    if (o->tag != "Untagged") // a pooled object usually has it already
        o->tag.assign("Untagged");
    o->layer = 0;
    o->transform_ = Transform(*o);
    o->parent_ = parent;
    o->active_self_ = true;
    o->active_in_hierarchy_ = false;
    o->dead_ = false;
    o->destroy_pending_ = false;
    o->template_ = parent && parent->template_;
    o->live_ = false;
    o->acquire_handle();
    if (parent)
    {
        template_changed(*parent);
        parent->children_.push_back(o);
    }
    else if (live)
        roots_.push_back(o);
    ++live_objects_;
    if (live)
    {
        o->live_ = parent ? parent->live_ : true;
        o->active_in_hierarchy_ = o->live_ && (!parent || parent->active_in_hierarchy_);
    }
    return o;
}

void World::free_object(Object* o)
{
    if (o->copy_plan_)
    {
        forget_plan(*o->copy_plan_);
        free_plans_.push_back(o->copy_plan_);
        o->copy_plan_ = nullptr;
    }
    o->release_handle();
    // The lists keep their room for the next object made from this one, which most often needs
    // as much; one that needs more trades it back to the shared pools then.
    o->children_.clear();
    o->components_.clear();
    o->parent_ = nullptr;
    o->dead_ = true;
    --live_objects_;
    // roots_ may still list it until compacted; it must not be handed out again before that.
    freed_objects_.push_back(o);
}

Object& World::create_object(std::string_view name, Object* parent)
{
    return *new_object(name, parent, true);
}

Object& World::create_dormant(std::string_view name, Object* parent)
{
    return *new_object(name, parent, false);
}

Object& World::create_template(std::string_view name)
{
    Object* o = new_object(name, template_holder_, false);
    o->template_ = true;
    return *o;
}

void World::take_moved(std::vector<Object*>& out)
{
    out.clear();
    out.swap(moved_);
    size_t kept = 0;
    for (Object* o : out)
    {
        o->pose_logged_ = false;
        if (!o->dead_)
            out[kept++] = o;
    }
    out.resize(kept);
}

Object* World::find_template(std::string_view name) const
{
    for (Object* o : template_holder_->children_)
        if (o->name == name)
            return o;
    return nullptr;
}

Component* World::new_component(Object& o, const TypeInfo& type)
{
    GW_ASSERT(!o.dead_, "a component added to a destroyed object");
    template_changed(o);
    Component* c = type.construct();
    c->object_ = &o;
    c->type_ = &type;
    c->run_.enabled = true;
    c->run_.object_active = o.active_in_hierarchy_;
    c->acquire_handle();
    o.components_.push_back(c);
    return c;
}

Component* World::add_component_dormant(Object& o, const TypeInfo& type)
{
    return new_component(o, type);
}

Component* World::add_component(Object& o, const TypeInfo& type)
{
    Component* c = new_component(o, type);
    if (o.live_)
    {
        join_live(c);
        if (o.active_in_hierarchy_)
        {
            awake_component(*c);
            enable_component(*c);
        }
    }
    return c;
}

void World::awake_component(Component& c)
{
    if (c.awakened_ || c.run_.dead)
        return;
    c.awakened_ = true;
    // A type known to have no Start is started at once; the first of a type finds out.
    if (c.type_->hooks & kHookStart)
        pending_start_.push_back(&c);
    else
        c.run_.started = true;
    if (c.type_->hooks & kHookAwake)
        guarded(c, [&] { c.awake(); });
}

void World::enable_component(Component& c)
{
    if (c.enable_notified_ || !c.run_.enabled || c.run_.dead || !c.object_->active_in_hierarchy_)
        return;
    c.enable_notified_ = true;
    if (c.type_->hooks & kHookEnable)
        guarded(c, [&] { c.on_enable(); });
}

void World::disable_component(Component& c)
{
    if (!c.enable_notified_)
        return;
    c.enable_notified_ = false;
    if (c.type_->hooks & kHookDisable)
        guarded(c, [&] { c.on_disable(); });
}

void World::set_component_enabled(Component& c, bool enabled)
{
    if (c.run_.enabled == enabled)
        return;
    c.run_.enabled = enabled;
    if (!c.object_->active_in_hierarchy_)
        return;
    if (enabled)
    {
        awake_component(c);
        enable_component(c);
    }
    else
        disable_component(c);
}

void World::join_live(Component* c)
{
    if (joins_ == UINT32_MAX)
        renumber_joins();
    c->joined_ = ++joins_;
    components_.push_back(c);
    const size_t type = c->type_->index;
    if (by_type_.size() <= type)
    {
        by_type_.resize(type + 1);
        type_has_dead_.resize(type + 1);
    }
    by_type_[type].push_back(c);
    join_hook_lists(c);
}

// After four billion joins the count starts again from the scene's present order.
void World::renumber_joins()
{
    joins_ = 0;
    for (Component* c : components_)
        c->joined_ = ++joins_;
}

void World::join_hook_lists(Component* c)
{
    const uint32_t bits[3] = {kHookFixedUpdate, kHookUpdate, kHookLateUpdate};
    for (int i = 0; i < 3; ++i)
        if (c->type_->hooks & bits[i])
            hook_lists_[i].components.push_back(c);
}

// [SECTION] Activation
void World::set_live(Object& o, bool live)
{
    if (o.live_ == live)
        return;
    o.live_ = live;
    // A live object moved under a template keeps its place in the frame's lists (it is inactive
    // there, so nothing runs or finds it): coming back it must not join them a second time.
    if (live)
        for (Component* c : o.components_)
            if (!c->run_.dead && !c->listed())
                join_live(c);
    for (Object* child : o.children_)
        set_live(*child, live);
}

void World::activate_changed(Object& o, bool)
{
    bool parent_active = o.parent_ ? o.parent_->active_in_hierarchy_ : o.live_;
    bool now = o.live_ && o.active_self_ && parent_active && !o.dead_;
    if (now != o.active_in_hierarchy_)
    {
        o.active_in_hierarchy_ = now;
        for (Component* c : o.components_)
            c->run_.object_active = now;
        notify_active(o, now);
    }
    // Callbacks may change the children while we walk them.
    for (size_t i = 0; i < o.children_.size(); ++i)
        activate_changed(*o.children_[i], false);
}

void World::notify_active(Object& o, bool active)
{
    for (size_t i = 0; i < o.components_.size(); ++i)
    {
        Component& c = *o.components_[i];
        if (c.run_.dead)
            continue;
        if (active)
        {
            awake_component(c);
            enable_component(c);
        }
        else
        {
            disable_component(c);
            scheduler_.stop_owner(c); // routines end when their object goes inactive
        }
    }
}

void World::notify_parent_changed(Object& o)
{
    for (size_t i = 0; i < o.components_.size(); ++i)
    {
        Component& c = *o.components_[i];
        if (!c.run_.dead && c.awakened_)
            guarded(c, [&] { c.on_transform_parent_changed(); });
    }
    for (size_t i = 0; i < o.children_.size(); ++i)
        notify_parent_changed(*o.children_[i]);
}

void World::wake(Object& root)
{
    GW_ASSERT(!root.live_); // a live object needs no waking
    if (!root.parent_)
        roots_.push_back(&root);
    set_live(root, root.parent_ ? root.parent_->live_ : true);
    activate_changed(root, false);
}

// [SECTION] Copies
// How a type's fields are copied: byte runs for the values that are their bytes, a call for the
// others; and where its references lie, to remap them in the copy.
struct CopyLayout
{
    struct Run
    {
        uint32_t offset, size;
    };
    struct Call
    {
        uint32_t offset;
        const FieldType* type;
    };
    bool built = false;
    std::vector<Run> runs;
    std::vector<Call> assigns;
    std::vector<uint32_t> kept; // offsets of type.kept_fields, in that order
    std::vector<uint32_t> refs; // plain references
    std::vector<Call> remaps;   // lists and records holding references
};

namespace
{

uint32_t offset_in(const FieldInfo& f, char* self)
{
    return static_cast<uint32_t>(static_cast<char*>(f.address(self)) - self);
}

// Offsets do not depend on the object: any component of the type shows them. Each layout stays
// where it was made: a copy holds on to its layouts while it meets types not seen before.
const CopyLayout& copy_layout(const TypeInfo& type, const Component& sample)
{
    static std::vector<std::unique_ptr<CopyLayout>> layouts;
    if (type.index >= layouts.size())
        layouts.resize(type.index + 1);
    if (!layouts[type.index])
        layouts[type.index] = std::make_unique<CopyLayout>();
    CopyLayout& l = *layouts[type.index];
    if (l.built)
        return l;
    l.built = true;
    auto* self = static_cast<char*>(type.self(const_cast<Component*>(&sample)));
    std::vector<CopyLayout::Run> runs;
    for (const FieldInfo& f : type.fields)
    {
        const uint32_t at = offset_in(f, self);
        if (f.type->trivial_size > 0)
            runs.push_back({at, static_cast<uint32_t>(f.type->trivial_size)});
        else
            l.assigns.push_back({at, f.type});
        if (f.type->plain_ref)
            l.refs.push_back(at);
        else if (f.type->remap)
            l.remaps.push_back({at, f.type});
    }
    // Neighbouring fields go as one run; bytes between fields may be members of their own.
    std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
    for (const CopyLayout::Run& r : runs)
        if (!l.runs.empty() && l.runs.back().offset + l.runs.back().size >= r.offset)
            l.runs.back().size =
                std::max(l.runs.back().offset + l.runs.back().size, r.offset + r.size) -
                l.runs.back().offset;
        else
            l.runs.push_back(r);
    for (size_t i : type.kept_fields)
        l.kept.push_back(offset_in(type.fields[i], self));
    return l;
}

RawRef ref_of(const Handled& h)
{
    return RawRef{h.handle_index(), h.handle_generation()};
}
} // namespace

CopyPlan& World::plan_for(const Object& original)
{
    CopyPlan* plan = original.copy_plan_;
    if (!original.template_)
        plan = plans_[0].get(); // a live tree changes shape at any time: planned per copy
    else if (!plan)
    {
        if (free_plans_.empty())
        {
            plans_.push_back(std::make_unique<CopyPlan>());
            plans_.back()->id = static_cast<uint32_t>(plans_.size());
            free_plans_.push_back(plans_.back().get());
        }
        plan = free_plans_.back();
        free_plans_.pop_back();
        const_cast<Object&>(original).copy_plan_ = plan;
    }
    else if (plan->shape == template_shape_)
        return *plan;
    build_plan(*plan, original);
    return *plan;
}

void World::build_plan(CopyPlan& plan, const Object& original)
{
    forget_plan(plan);
    plan.shape = template_shape_;
    add_to_plan(plan, original, 0);
    for (size_t slot = 0; slot < plan.sources.size(); ++slot)
    {
        const uint32_t h = plan.sources[slot].index;
        if (copy_slots_.size() <= h)
            copy_slots_.resize(h + 1 + copy_slots_.size() / 2);
        copy_slots_[h] = CopySlot{plan.id, static_cast<uint32_t>(slot)};
    }
}

// Depth first, as the copies are made: an object, its components, then its children in order.
void World::add_to_plan(CopyPlan& plan, const Object& o, uint32_t parent)
{
    const auto index = static_cast<uint32_t>(plan.nodes.size());
    plan.nodes.push_back({&o, parent, static_cast<uint32_t>(plan.components.size()),
                          static_cast<uint32_t>(o.components_.size()),
                          static_cast<uint32_t>(o.children_.size())});
    plan.sources.push_back(ref_of(o));
    for (const Component* c : o.components_)
    {
        plan.components.push_back(c);
        plan.sources.push_back(ref_of(*c));
    }
    for (const Object* child : o.children_)
        add_to_plan(plan, *child, index);
}

void World::forget_plan(CopyPlan& plan)
{
    for (const RawRef& r : plan.sources)
        if (r.index < copy_slots_.size() && copy_slots_[r.index].plan == plan.id)
            copy_slots_[r.index] = CopySlot{};
    plan.nodes.clear();
    plan.components.clear();
    plan.sources.clear();
}

// The copy's references are remapped once the whole tree is made: copy_remaps_ says where.
void World::copy_component(const Component& src, Object& dst)
{
    const TypeInfo& type = *src.type_;
    Component* copy = new_component(dst, type);
    copy->run_.enabled = src.run_.enabled;
    copy->copied_ = true;
    if (type.hooks & (kHookAwake | kHookEnable))
        copy_quiet_ = false;
    const CopyLayout& layout = copy_layout(type, src);
    const auto* from = static_cast<const char*>(type.self(const_cast<Component*>(&src)));
    auto* to = static_cast<char*>(type.self(copy));
    if (!layout.kept.empty())
    {
        std::vector<std::unique_ptr<FieldSpares>>& spares = spares_of(type);
        for (size_t k = 0; k < spares.size(); ++k)
            spares[k]->take(to + layout.kept[k]);
    }
    for (const CopyLayout::Run& r : layout.runs)
        std::memcpy(to + r.offset, from + r.offset, r.size);
    for (const CopyLayout::Call& a : layout.assigns)
        a.type->assign(to + a.offset, from + a.offset);
    if (!layout.refs.empty() || !layout.remaps.empty())
        copy_remaps_.push_back({to, &layout});
}

Object& World::copy_dormant(const Object& original, Object* parent)
{
    CopyPlan& plan = plan_for(original);
    copy_objects_.clear();
    copy_refs_.clear();
    copy_remaps_.clear();
    copy_quiet_ = true;
    for (const CopyPlan::Node& node : plan.nodes)
    {
        const Object& src = *node.source;
        Object* up = copy_objects_.empty() ? parent : copy_objects_[node.parent];
        Object& dst = *new_object(src.name, up, false);
        copy_objects_.push_back(&dst);
        copy_refs_.push_back(ref_of(dst));
        dst.tag.assign(src.tag);
        dst.layer = src.layer;
        dst.active_self_ = src.active_self_;
        dst.transform_.local_position_ = src.transform_.local_position_;
        dst.transform_.local_rotation_ = src.transform_.local_rotation_;
        dst.transform_.local_scale_ = src.transform_.local_scale_;
        dst.transform_.touched();
        dst.components_.reserve(node.component_count);
        dst.children_.reserve(node.child_count);
        for (uint32_t k = 0; k < node.component_count; ++k)
        {
            copy_component(*plan.components[node.first_component + k], dst);
            copy_refs_.push_back(ref_of(*dst.components_.back()));
        }
    }
    // References into the template now reach the copy's own objects and components.
    const Remap remap{&copy_slots_, plan.id, plan.sources.data(), copy_refs_.data()};
    for (const auto& [self, layout] : copy_remaps_)
    {
        for (uint32_t at : layout->refs)
        {
            auto* r = reinterpret_cast<RawRef*>(self + at);
            *r = remap(*r);
        }
        for (const CopyLayout::Call& m : layout->remaps)
            m.type->remap(self + m.offset, remap);
    }
    if (&plan == plans_[0].get())
        forget_plan(plan);
    return *copy_objects_.front();
}

// Wakes the copy just made. Without awake and enable hooks among its types no callback can change
// the tree under the walk, so it goes through the copy's objects in order, not down the tree.
void World::wake_copy(Object& root)
{
    if (!copy_quiet_ || copy_objects_.empty() || copy_objects_.front() != &root)
    {
        if (root.parent_ && root.parent_->live_)
        {
            set_live(root, true);
            activate_changed(root, false);
        }
        else if (!root.parent_)
            wake(root);
        return;
    }
    if (root.parent_ && !root.parent_->live_)
        return; // stays dormant with its parent
    if (!root.parent_)
        roots_.push_back(&root);
    for (Object* o : copy_objects_)
    {
        o->live_ = true;
        for (Component* c : o->components_)
            join_live(c);
        if (!o->active_self_ || (o->parent_ && !o->parent_->active_in_hierarchy_))
            continue;
        o->active_in_hierarchy_ = true;
        for (Component* c : o->components_)
        {
            c->run_.object_active = true;
            awake_component(*c);
            enable_component(*c);
        }
    }
}

Object& World::instantiate(const Object& original)
{
    Object& copy = copy_dormant(original, nullptr);
    copy.name.append("(Clone)");
    wake_copy(copy);
    return copy;
}

Object& World::instantiate(const Object& original, vec3 position, quat rotation)
{
    Object& copy = copy_dormant(original, nullptr);
    copy.name.append("(Clone)");
    copy.transform_.local_position_ = position;
    copy.transform_.local_rotation_ = glm::normalize(rotation);
    copy.transform_.touched();
    wake_copy(copy);
    return copy;
}

Object& World::instantiate(const Object& original, Object& parent)
{
    Object& copy = copy_dormant(original, &parent);
    copy.name.append("(Clone)");
    wake_copy(copy);
    return copy;
}

namespace
{
template <class Pred> Object* find_active(Object& o, Pred&& pred)
{
    if (!o.active_in_hierarchy())
        return nullptr;
    if (pred(o))
        return &o;
    for (Object* c : o.children())
        if (Object* f = find_active(*c, pred))
            return f;
    return nullptr;
}
} // namespace

Object* World::find(std::string_view name) const
{
    for (Object* r : roots_)
        if (Object* f = find_active(*r, [&](Object& o) { return o.name == name; }))
            return f;
    return nullptr;
}

Object* World::find_with_tag(std::string_view tag) const
{
    for (Object* r : roots_)
        if (Object* f = find_active(*r, [&](Object& o) { return o.tag == tag; }))
            return f;
    return nullptr;
}

// [SECTION] Destruction
void World::destroy(Object& o, float delay)
{
    if (o.template_ && &o != template_holder_ && !o.live_)
    {
        report_fault("destroy: " + o.path() + " is a template and cannot be destroyed");
        return;
    }
    destroys_.push_back(PendingDestroy{RawRef{o.handle_index(), o.handle_generation()}, true,
                                       time_.time() + (delay > 0 ? delay : 0)});
    if (delay <= 0)
        o.destroy_pending_ = true;
}

void World::destroy(Component& c, float delay)
{
    destroys_.push_back(PendingDestroy{RawRef{c.handle_index(), c.handle_generation()}, false,
                                       time_.time() + (delay > 0 ? delay : 0)});
    if (delay <= 0)
        c.destroy_pending_ = true;
}

void World::destroy_immediate(Object& o)
{
    destroy_now(o);
}

// The end of a component: on_disable and on_destroy as it had them, its routines and delayed
// calls gone, every Ref to it missing. The storage is freed by the caller's rules.
void World::end_component(Component& c)
{
    if (c.enable_notified_)
        disable_component(c);
    if (c.awakened_ && (c.type_->hooks & kHookDestroy))
        guarded(c, [&] { c.on_destroy(); });
    scheduler_.stop_owner(c);
    if (c.invoked_) // else there is nothing to look for in the whole queue
        cancel_invoke(c);
    c.run_.dead = true;
    const size_t type = c.type_->index;
    if (type < type_has_dead_.size() && !type_has_dead_[type])
    {
        type_has_dead_[type] = true;
        dead_types_.push_back(static_cast<uint32_t>(type));
    }
    c.release_handle();
}

std::vector<std::unique_ptr<FieldSpares>>& World::spares_of(const TypeInfo& type)
{
    if (field_spares_.size() <= type.index)
        field_spares_.resize(type.index + 1);
    std::vector<std::unique_ptr<FieldSpares>>& spares = field_spares_[type.index];
    if (spares.empty())
    {
        spares.reserve(type.kept_fields.size());
        for (size_t i : type.kept_fields)
            spares.push_back(type.fields[i].type->make_spares());
    }
    return spares;
}

void World::release_storage(Component& c)
{
    const TypeInfo& type = *c.type_;
    // Only copies take spares, so only copies give them: the spares stay as many as copies live.
    if (c.copied_ && !type.kept_fields.empty() && !tearing_down_)
    {
        std::vector<std::unique_ptr<FieldSpares>>& spares = field_spares_[type.index];
        void* self = type.self(&c);
        for (size_t k = 0; k < spares.size(); ++k)
            spares[k]->give(type.fields[type.kept_fields[k]].address(self));
    }
    type.destruct(&c);
}

void World::destroy_component_now(Component& c)
{
    if (c.run_.dead)
        return;
    template_changed(*c.object_);
    end_component(c);
    components_dirty_ = true;
    auto& list = c.object_->components_;
    list.erase(std::find(list.begin(), list.end(), &c));
    // The storage goes back once the frame's lists no longer hold it.
    if (!c.listed())
        release_storage(c);
}

void World::destroy_now(Object& o)
{
    if (o.dead_)
        return;
    o.dead_ = true; // no re-entry from callbacks below
    template_changed(o);
    while (!o.children_.empty())
    {
        Object* child = o.children_.back();
        destroy_now(*child);
        GW_ASSERT(o.children_.empty() || o.children_.back() != child,
                  "a destroyed child still listed under its parent");
    }
    for (size_t i = o.components_.size(); i-- > 0;)
    {
        Component& c = *o.components_[i];
        end_component(c);
        if (c.listed())
            components_dirty_ = true; // released when the lists are compacted
        else
            release_storage(c);
    }
    if (o.parent_)
    {
        PooledList<Object*>& list = o.parent_->children_;
        // Children usually go last first (a whole tree): look from the back.
        auto it = std::find(list.rbegin(), list.rend(), &o);
        if (it != list.rend())
            list.erase(std::next(it).base());
    }
    else
        roots_dirty_ = true; // compacted after the destruction pass: no scan per root
    o.active_in_hierarchy_ = false;
    free_object(&o);
}

void World::compact_roots()
{
    if (roots_dirty_)
    {
        roots_dirty_ = false;
        std::erase_if(roots_, [](Object* o) { return o->dead_; });
    }
    for (Object* o : freed_objects_)
        object_pool_.push_back(o);
    freed_objects_.clear();
}

void World::run_destructions()
{
    // Destructions may ask for more (on_destroy destroying others); those due now go too.
    for (int round = 0; round < 16 && !destroys_.empty(); ++round)
    {
        destroy_scratch_.clear();
        destroy_scratch_.swap(destroys_);
        bool any = false;
        for (const PendingDestroy& d : destroy_scratch_)
        {
            if (d.due > time_.time())
            {
                destroys_.push_back(d);
                continue;
            }
            Handled* h = d.target.get();
            if (!h)
                continue;
            any = true;
            if (d.is_object)
                destroy_now(*static_cast<Object*>(h));
            else
                destroy_component_now(*static_cast<Component*>(h));
        }
        if (!any)
            break;
    }
    destroy_scratch_.clear();
    compact_roots();
    compact_components();
}

void World::compact_components()
{
    if (!components_dirty_)
        return;
    components_dirty_ = false;
    auto dead = [](Component* c) { return c->run_.dead; };
    pending_start_.erase(std::remove_if(pending_start_.begin(), pending_start_.end(), dead),
                         pending_start_.end());
    for (HookList& list : hook_lists_)
        std::erase_if(list.components, [](Component* c) { return c->run_.dead; });
    for (uint32_t type : dead_types_)
    {
        std::erase_if(by_type_[type], dead);
        type_has_dead_[type] = false;
    }
    dead_types_.clear();
    // In place and in order (std::stable_partition would take a buffer from the heap).
    size_t kept = 0;
    for (size_t i = 0; i < components_.size(); ++i)
    {
        Component* c = components_[i];
        if (c->run_.dead)
        {
            GW_ASSERT(c->handle_index_ == 0, "a dead component that Refs still find");
            release_storage(*c);
        }
        else
            components_[kept++] = c;
    }
    components_.resize(kept);
}

// [SECTION] Delayed calls
bool World::invoke(Component& c, std::string_view op, float delay, float every, bool repeating)
{
    const OpInfo* info = c.type_->op(op, 0);
    if (!c.type_->op(op))
    {
        report_fault(c, "", "invoke: unknown operation \"" + std::string(op) + "\"");
        return false;
    }
    if (!info)
    {
        report_fault(c, "", "invoke: operation \"" + std::string(op) + "\" takes arguments");
        return false;
    }
    c.invoked_ = true;
    invokes_.add(
        time_.time() + std::max(0.0f, delay),
        PendingInvoke{RawRef{c.handle_index(), c.handle_generation()}, info, every, repeating});
    return true;
}

void World::cancel_invoke(Component& c, std::string_view op)
{
    RawRef me{c.handle_index(), c.handle_generation()};
    invokes_.erase_if(
        [&](const PendingInvoke& p) { return p.target == me && (op.empty() || p.op->name == op); });
}

bool World::is_invoking(const Component& c, std::string_view op) const
{
    RawRef me{c.handle_index(), c.handle_generation()};
    return invokes_.any_of(
        [&](const PendingInvoke& p) { return p.target == me && (op.empty() || p.op->name == op); });
}

void World::run_invokes()
{
    invoke_scratch_.clear();
    invokes_.take_due(time_.time(), invoke_scratch_);
    for (const Timer<PendingInvoke>& t : invoke_scratch_)
    {
        const PendingInvoke& p = t.value;
        Component* c = static_cast<Component*>(p.target.get());
        if (!c || c->run_.dead)
            continue;
        if (p.repeating)
        {
            // At most one call a frame; the next one keeps the rhythm from the due time.
            double next = t.due + (p.every > 0 ? p.every : time_.delta_time());
            if (next <= time_.time())
                next = time_.time() + (p.every > 0 ? p.every : 0) + 1e-9;
            invokes_.add(next, p);
        }
        if (!c->object_->active_in_hierarchy_)
            continue; // an inactive object's delayed calls wait out their turn silently
        std::string error;
        guarded(*c, [&] {
            if (!p.op->call(*c, {}, error))
                report_fault(*c, "", "invoke " + p.op->name + ": " + error);
        });
    }
    invoke_scratch_.clear();
}

// [SECTION] Scenes
void World::load_scene(int build_index)
{
    pending_scene_ = build_index;
}

void World::unload_scene()
{
    for (auto& [key, s] : subsystems_)
        s->before_scene_unload();
    while (!roots_.empty())
    {
        Object* r = roots_.back();
        destroy_now(*r);
        if (!roots_.empty() && roots_.back() == r)
            roots_.pop_back(); // else on_destroy made a new root: it goes next
    }
    destroys_.clear();
    compact_roots();
    compact_components();
}

bool World::load_scene_now(int build_index)
{
    unload_scene();
    if (!scene_builder_)
    {
        report_fault("load_scene: no scene builder is set");
        return false;
    }
    bool ok = scene_builder_(*this, build_index);
    if (ok)
    {
        active_scene_ = build_index;
        ++scene_loads_;
    }
    reserve_for_busier_scenes();
    for (auto& [key, s] : subsystems_)
        s->after_scene_load();
    if (on_scene_loaded && ok)
        on_scene_loaded(build_index);
    return ok;
}

// Tables that grow with the most objects alive at once get room for twice that at each scene
// load: a busier wave later in a long session then fills reserved room rather than moving a
// table, and each move would leave a hole the heap cannot give back.
void World::reserve_for_busier_scenes()
{
    size_t handles = 2 * HandleTable::slot_count();
    HandleTable::reserve(handles);
    components_.reserve(2 * components_.size());
    for (std::vector<Component*>& list : by_type_)
        list.reserve(2 * list.size());
    dead_types_.reserve(by_type_.size());
    for (HookList& list : hook_lists_)
        list.components.reserve(2 * list.components.size());
    object_pool_.reserve(2 * (object_pool_.size() + live_objects_));
}

// [SECTION] The frame
void World::run_starts()
{
    if (pending_start_.empty())
        return;
    start_scratch_.clear();
    start_scratch_.swap(pending_start_);
    for (size_t i = 0; i < start_scratch_.size(); ++i)
    {
        Component* c = start_scratch_[i];
        if (c->run_.dead || c->run_.started)
            continue;
        if (!c->run_.enabled || !c->object_->active_in_hierarchy_)
        {
            pending_start_.push_back(c); // starts when it is first enabled and active
            continue;
        }
        c->run_.started = true;
        guarded(*c, [&] { c->start(); });
    }
    start_scratch_.clear();
}

template <uint32_t Bit> void World::run_updates(HookList& list)
{
    // A type whose base hook ran since the last pass does not override it: its components leave
    // the list here, so the loop below never looks at types.
    if (list.dropped_seen != dropped_hook_count())
    {
        list.dropped_seen = dropped_hook_count();
        std::erase_if(list.components, [](Component* c) { return !(c->type_->hooks & Bit); });
    }
    // Components added during the pass wait for the next frame (their Start comes first); they
    // may move the list, so it is indexed afresh after every call.
    std::vector<Component*>& items = list.components;
    const size_t n = items.size();
    size_t i = 0;
    // One handler for the whole pass keeps the loop tight; after a callback's fault the pass
    // goes on with the next component.
    for (;;)
    {
        try
        {
            for (; i < n; ++i)
            {
                Component* c = items[i];
                if (!c->runs())
                    continue;
                if constexpr (Bit == kHookFixedUpdate)
                    c->fixed_update();
                else if constexpr (Bit == kHookUpdate)
                    c->update();
                else
                    c->late_update();
            }
            break;
        }
        catch (...)
        {
            end_callback_on_exception(*items[i]);
            ++i;
        }
    }
}

void World::frame(double real_dt)
{
    GW_ASSERT(!in_frame_, "a frame run from inside a frame");
    in_frame_ = true;
    g_current = this;
    // 1. Time
    real_dt = std::clamp(real_dt, 0.0, 1.0 / 3.0);
    time_.unscaled_delta_time_ = static_cast<float>(real_dt);
    time_.delta_time_ = static_cast<float>(real_dt * time_.time_scale_);
    time_.time_ += time_.delta_time_;
    time_.realtime_ += real_dt;
    time_.smooth_delta_time_ += (time_.delta_time_ - time_.smooth_delta_time_) * 0.2f;
    ++time_.frame_count_;

    // 2. Physics steps; a tiny tolerance keeps 0.02 s of 1/50 s frames from slipping a step.
    time_.fixed_accumulator_ += time_.delta_time_;
    const double step = time_.fixed_delta_time_;
    while (time_.fixed_accumulator_ + 1e-9 >= step)
    {
        time_.fixed_accumulator_ -= step;
        run_starts();
        time_.in_fixed_step_ = true;
        run_updates<kHookFixedUpdate>(hook_lists_[0]);
        for (auto& [key, s] : subsystems_)
            s->physics_step(static_cast<float>(step));
        for (auto& [key, s] : subsystems_)
            s->after_physics_step();
        time_.in_fixed_step_ = false;
        scheduler_.resume_physics_step();
    }
    if (time_.fixed_accumulator_ < 0)
        time_.fixed_accumulator_ = 0;

    // 3. Input
    if (before_input_sample)
        before_input_sample();
    input_.sample();

    // 4. Start, then Update
    run_starts();
    run_updates<kHookUpdate>(hook_lists_[1]);

    // 5. Routines and delayed calls
    scheduler_.resume_frame();
    run_invokes();

    // 6. Animation and particles
    for (auto& [key, s] : subsystems_)
        s->animate(time_.delta_time_);

    // 7. LateUpdate
    run_updates<kHookLateUpdate>(hook_lists_[2]);

    // 8. Render
    for (auto& [key, s] : subsystems_)
        s->render();

    // 9. End of frame
    scheduler_.resume_end_of_frame();

    // 10. Destructions, then a requested scene load
    run_destructions();
    if (pending_scene_ >= 0)
    {
        int index = pending_scene_;
        pending_scene_ = -1;
        load_scene_now(index);
    }
    in_frame_ = false;
    if (after_frame)
        after_frame();
}

void World::add_subsystem(std::unique_ptr<Subsystem> s, std::type_index key)
{
    subsystems_.emplace_back(key, std::move(s));
}

// [SECTION] Faults
void World::add_fault(std::string text)
{
    if (std::find(fault_texts_.begin(), fault_texts_.end(), text) != fault_texts_.end())
        return; // once is enough
    fault_texts_.push_back(text);
    log_error(text);
    faults_.push_back(Fault{time_.frame(), std::move(text)});
}

void report_fault(std::string_view text)
{
    if (World* w = World::current())
        w->add_fault(std::string(text));
    else
        log_error(text);
}

void report_fault(const Component& c, std::string_view field, std::string_view message)
{
    std::string text = c.object().path() + ": " + c.type().name;
    if (!field.empty())
    {
        text += '.';
        text += field;
    }
    text += ": ";
    text += message;
    c.world().add_fault(std::move(text));
}

void end_callback_on_exception(const Component& c)
{
    std::string what;
    try
    {
        throw;
    }
    catch (const MissingReference& e)
    {
        report_fault(c, "", e.what());
        return;
    }
    catch (const std::exception& e)
    {
        what = e.what();
    }
    catch (...)
    {
        what = "an exception that is not a std::exception";
    }
    log_error(c.object().path() + ": " + c.type().name + ": uncaught exception: " + what);
    std::abort();
}
} // namespace platform

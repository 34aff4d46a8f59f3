#include "platform/core/state_hash.h"

#include "platform/core/fixed.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

#include <algorithm>
#include <deque>
#include <nlohmann/json.hpp>
#include <span>

namespace platform
{
// [SECTION] The running hash
uint64_t StateHasher::result() const
{
    uint64_t x = h_ ^ length_;
    x ^= x >> 32;
    x *= kMul;
    x ^= x >> 29;
    x *= kMul;
    return x ^ (x >> 32);
}

void hash_dumped(const FieldType& type, const void* value, StateHasher& h)
{
    Json j;
    type.dump(value, j);
    h.text(j.dump());
}

namespace
{
bool holds_references(const FieldType& t)
{
    if (t.record)
    {
        const RecordInfo* r = t.record();
        return std::any_of(r->fields.begin(), r->fields.end(),
                           [](const FieldInfo& f) { return holds_references(*f.type); });
    }
    if (t.element)
        return holds_references(*t.element());
    return t.remap != nullptr || t.shares_changing;
}
} // namespace

bool check_no_references(const FieldType& type)
{
    GW_ASSERT(!holds_references(type),
              "a fixed value holds no references or shared values: what they show changes with no "
              "write to the field, which a kept hash would miss");
    return true;
}

// [SECTION] Plans
namespace
{
// The fields of a record or component type as the walk reads them, in the order they were
// registered: runs of plain fields that lie side by side are hashed as one block, every other
// field through its type. Offsets are the same for every value of a type (fields are members),
// so they are measured once, on the first value met.
struct Run
{
    uint32_t offset, size;
    const FieldType* type; // null for a block of plain fields or of references
    bool refs = false;     // references side by side, hashed inline: most fields of many types
};

void add_runs(const RecordInfo& info, void* self, std::vector<Run>& runs)
{
    const size_t first = runs.size();
    auto* base = static_cast<char*>(self);
    for (const FieldInfo& f : info.fields)
    {
        const auto offset = static_cast<uint32_t>(static_cast<char*>(f.address(base)) - base);
        const auto size = static_cast<uint32_t>(f.type->plain_size);
        Run* last = runs.size() > first ? &runs.back() : nullptr;
        const bool ref = f.type->plain_ref;
        const uint32_t span = ref ? static_cast<uint32_t>(sizeof(RawRef)) : size;
        if (span > 0 && last && !last->type && last->refs == ref &&
            last->offset + last->size == offset)
            last->size += span;
        else if (span > 0)
            runs.push_back({offset, span, nullptr, ref});
        else
            runs.push_back({offset, 0, f.type});
    }
}

void hash_runs(const char* base, std::span<const Run> runs, StateHasher& h)
{
    for (const Run& r : runs)
        if (r.type)
            r.type->hash(base + r.offset, h);
        else if (r.refs)
            // As a reference's own hash: whether it still reaches its target.
            for (uint32_t at = r.offset; at < r.offset + r.size; at += sizeof(RawRef))
                h.value(reinterpret_cast<const RawRef*>(base + at)->get() != nullptr);
        else
            h.bytes(base + r.offset, r.size);
}

const std::vector<Run>& record_plan(const RecordInfo& info, const void* sample)
{
    // Few kinds of record: a short list searched from the front beats a hash of the key. A
    // deque, as a record inside a record adds its plan while the outer one's is in use.
    thread_local std::deque<std::pair<const RecordInfo*, std::vector<Run>>> plans;
    for (const auto& [kind, runs] : plans)
        if (kind == &info)
            return runs;
    plans.emplace_back(&info, std::vector<Run>{});
    add_runs(info, const_cast<void*>(sample), plans.back().second);
    return plans.back().second;
}
} // namespace

void hash_record(const void* self, const RecordInfo& info, StateHasher& h)
{
    hash_runs(static_cast<const char*>(self), record_plan(info, self), h);
}

void hash_records(const void* first, size_t count, size_t stride, const RecordInfo& info,
                  StateHasher& h)
{
    if (count == 0)
        return;
    const std::vector<Run>& runs = record_plan(info, first);
    const auto* base = static_cast<const char*>(first);
    for (size_t i = 0; i < count; ++i, base += stride)
        hash_runs(base, runs, h);
}

// [SECTION] The walk
namespace
{
// Every component type's runs lie in one array, each type's together.
struct Plan
{
    uint32_t first = 0, count = 0;
    bool built = false;
};
struct Plans
{
    std::vector<Run> runs;
    std::vector<Plan> of_type;
};

std::span<const Run> plan_of(const TypeInfo& type, Component& sample)
{
    thread_local Plans all;
    if (type.index >= all.of_type.size())
        all.of_type.resize(type.index + 1);
    Plan& plan = all.of_type[type.index];
    if (!plan.built)
    {
        plan.built = true;
        plan.first = static_cast<uint32_t>(all.runs.size());
        add_runs(type, type.self(&sample), all.runs);
        plan.count = static_cast<uint32_t>(all.runs.size()) - plan.first;
    }
    return {all.runs.data() + plan.first, plan.count};
}

void hash_component(Component& c, StateHasher& h)
{
    const TypeInfo& type = c.type();
    const std::span<const Run> runs = plan_of(type, c);
    h.value((uint64_t{type.index} << 1) | (c.enabled() ? 1 : 0));
    hash_runs(static_cast<const char*>(type.self(&c)), runs, h);
    if (type.hash_state)
        type.hash_state(c, h);
}

// An object's own state: what it is called, where it sits, its components. Its children are
// hashed after it, on their own.
void hash_object(const Object& o, StateHasher& h)
{
    struct Head
    {
        uint64_t name, tag, layer_and_children, components;
    };
    const Head head{o.name.size(), o.tag.size(),
                    (uint64_t{static_cast<uint32_t>(o.layer)} << 32) | o.children().size(),
                    o.components().size()};
    h.bytes(&head, sizeof head);
    h.bytes(o.name.data(), o.name.size());
    h.bytes(o.tag.data(), o.tag.size());
    // Straight from the transform's memory: copies of its vectors, stored float by float and
    // read back as words, would stall every load.
    h.bytes(o.transform().local_pose_bytes(), Transform::local_pose_size);
    for (Component* c : o.components())
        hash_component(*c, h);
}

void gather(const Object& o, std::vector<const Object*>& order)
{
    if (!o.active_in_hierarchy())
        return;
    order.push_back(&o);
    for (const Object* child : o.children())
        gather(*child, order);
}

// Kept from frame to frame for their storage.
struct Scratch
{
    std::vector<const Object*> order; // the active objects in scene order
    std::vector<uint64_t> hashes;     // theirs, in that order
};

// The walk waits on memory: a frame has pushed most components' fields out of the nearer
// caches by the time it is hashed. The objects to come are fetched in stages, each reading
// what the stage before brought in: an object's component list, the components' heads, then
// their whole bodies, so that the loads of several objects overlap.
constexpr size_t kAhead = 4;
constexpr size_t kMaxLines = 16; // of one component; a bigger one's tail is fetched as met

void fetch_list(const Object& o)
{
    __builtin_prefetch(o.components().data());
}
void fetch_heads(const Object& o)
{
    for (const Component* c : o.components())
        __builtin_prefetch(c);
}
void fetch_bodies(const Object& o)
{
    __builtin_prefetch(o.transform().local_pose_bytes());
    for (const Component* c : o.components())
    {
        // From the component's base on: its fields lie around it, and what the walk reads first
        // (the type, the enabled flag) lies in it.
        const auto* body = reinterpret_cast<const char*>(c);
        const size_t lines = std::min(kMaxLines, (c->type().size + 63) / 64);
        for (size_t l = 1; l < lines; ++l)
            __builtin_prefetch(body + 64 * l);
    }
}
} // namespace

uint64_t hash_world_state(World& world, std::vector<ObjectHash>* objects)
{
    thread_local Scratch s;
    s.order.clear();
    for (const Object* root : world.roots())
        gather(*root, s.order);
    const size_t n = s.order.size();
    s.hashes.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        if (i + 3 * kAhead < n)
            fetch_list(*s.order[i + 3 * kAhead]);
        if (i + 2 * kAhead < n)
            fetch_heads(*s.order[i + 2 * kAhead]);
        if (i + kAhead < n)
            fetch_bodies(*s.order[i + kAhead]);
        StateHasher own;
        hash_object(*s.order[i], own);
        s.hashes[i] = own.result();
    }
    if (objects)
    {
        objects->clear();
        for (size_t i = 0; i < n; ++i)
            objects->push_back({s.order[i], s.hashes[i]});
    }
    StateHasher h;
    const Time& time = world.time();
    h.value(time.time_scale());
    h.value(time.time());
    h.value(time.frame_count());
    world.random().hash_state(h);
    h.value(uint64_t{n});
    h.bytes(s.hashes.data(), n * sizeof(uint64_t));
    return h.result();
}
} // namespace platform

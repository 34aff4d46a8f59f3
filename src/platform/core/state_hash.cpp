#include "platform/core/state_hash.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"

#include <nlohmann/json.hpp>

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

void hash_record(const void* self, const RecordInfo& info, StateHasher& h)
{
    for (const FieldInfo& f : info.fields)
        f.type->hash(f.address(const_cast<void*>(self)), h);
}

// [SECTION] The walk
namespace
{
// A type's fields as the walk reads them: runs of plain fields that lie side by side are hashed
// as one span of bytes, every other field through its type. Offsets are the same for every
// component of a type (fields are members), so they are measured once on the first one met.
struct TypePlan
{
    struct Span
    {
        size_t offset, size;
    };
    struct Other
    {
        size_t offset;
        const FieldType* type;
    };
    bool built = false;
    std::vector<Span> spans;
    std::vector<Other> others;
};

std::vector<TypePlan>& plans()
{
    static std::vector<TypePlan> p;
    return p;
}

const TypePlan& plan_of(const TypeInfo& type, Component& sample)
{
    std::vector<TypePlan>& all = plans();
    if (type.index >= all.size())
        all.resize(type.index + 1);
    TypePlan& plan = all[type.index];
    if (plan.built)
        return plan;
    plan.built = true;
    auto* base = static_cast<char*>(type.self(&sample));
    for (const FieldInfo& f : type.fields)
    {
        const size_t offset = static_cast<size_t>(static_cast<char*>(f.address(base)) - base);
        if (f.type->plain_size == 0)
            plan.others.push_back({offset, f.type});
        else if (!plan.spans.empty() && plan.spans.back().offset + plan.spans.back().size == offset)
            plan.spans.back().size += f.type->plain_size;
        else
            plan.spans.push_back({offset, f.type->plain_size});
    }
    return plan;
}

void hash_component(Component& c, StateHasher& h)
{
    const TypeInfo& type = c.type();
    const TypePlan& plan = plan_of(type, c);
    const auto* base = static_cast<const char*>(type.self(&c));
    const uint64_t head = (uint64_t{type.index} << 1) | (c.enabled() ? 1 : 0);
    h.value(head);
    for (const TypePlan::Span& s : plan.spans)
        h.bytes(base + s.offset, s.size);
    for (const TypePlan::Other& o : plan.others)
        o.type->hash(base + o.offset, h);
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

// The frame's hash is one running hash over every active object in scene order: no object is
// finished on its own unless its hash is asked for, when it is also made apart.
void walk(const Object& o, StateHasher& frame, std::vector<ObjectHash>* objects)
{
    if (!o.active_in_hierarchy())
        return;
    hash_object(o, frame);
    if (objects)
    {
        StateHasher own;
        hash_object(o, own);
        objects->push_back({&o, own.result()});
    }
    for (const Object* child : o.children())
        walk(*child, frame, objects);
}
} // namespace

uint64_t hash_world_state(World& world, std::vector<ObjectHash>* objects)
{
    if (objects)
        objects->clear();
    StateHasher h;
    const Time& time = world.time();
    h.value(time.time_scale());
    h.value(time.time());
    h.value(time.frame_count());
    world.random().hash_state(h);
    for (const Object* root : world.roots())
        walk(*root, h, objects);
    return h.result();
}
} // namespace platform

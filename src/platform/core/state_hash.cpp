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
    h.value((uint64_t{type.index} << 1) | (c.enabled() ? 1 : 0));
    const TypePlan& plan = plan_of(type, c);
    const auto* base = static_cast<const char*>(type.self(&c));
    for (const TypePlan::Span& s : plan.spans)
        h.bytes(base + s.offset, s.size);
    for (const TypePlan::Other& o : plan.others)
        o.type->hash(base + o.offset, h);
    if (type.hash_state)
        type.hash_state(c, h);
}

uint64_t hash_object(const Object& o)
{
    StateHasher h;
    h.text(o.name);
    h.text(o.tag);
    h.value(o.layer);
    h.value(o.children().size());
    const Transform& t = o.transform();
    const vec3 position = t.local_position(), scale = t.local_scale();
    const quat rotation = t.local_rotation();
    h.value(position);
    h.value(rotation);
    h.value(scale);
    h.value(o.components().size());
    for (Component* c : o.components())
        hash_component(*c, h);
    return h.result();
}

void walk(const Object& o, StateHasher& frame, std::vector<ObjectHash>* objects)
{
    if (!o.active_in_hierarchy())
        return;
    const uint64_t own = hash_object(o);
    frame.value(own);
    if (objects)
        objects->push_back({&o, own});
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

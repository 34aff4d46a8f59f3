/*
 * Turns the curves and events of a clip into direct references on one object tree, then drives
 * them from a playhead. bind resolves paths, components and operations into lists of targets,
 * slots and calls, and the other methods work from those lists without looking up names again.
 * Values go out through begin_write, write and end_write: transform channels gather in a slot
 * shared by the curves of one object and reach the transform together, while active flags and
 * fields are set at once. A blend needs capture before apply_blend, which mixes from the
 * remembered values. Events run separately, with fire_events splitting a stretch of playing time
 * into passes for fire_range.
 */
#include "platform/anim/clip_binding.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

#include <algorithm>
#include <cmath>

namespace platform
{
namespace
{
RawRef handle_of(const Handled& h)
{
    return {h.handle_index(), h.handle_generation()};
}

// The cast is unchecked, so only handles taken from an Object may come here; Field targets hold a
// component and cast it themselves. Callers test the result for null.
Object* object_at(RawRef r)
{
    return static_cast<Object*>(r.get());
}

// Channel c of a vector-like field value.
float* channel_ptr(void* value, const FieldType* type, int c)
{
    // Color channels are picked by member, so r g b a map to 0..3 without relying on how Color is
    // laid out. The caller must pass c within the channels the type has.
    if (type == &field_type<Color>())
    {
        Color* col = static_cast<Color*>(value);
        float* ch[4] = {&col->r, &col->g, &col->b, &col->a};
        return ch[c];
    }
    return static_cast<float*>(value) + c; // glm vectors hold their floats in order
}
} // namespace

// Wrapping is done in double and narrowed only afterwards, so a long playing time keeps its
// fraction. With a length of 2, Loop shows 0.5 at 2.5 seconds and 0 at exactly 2, while PingPong
// at 3 seconds gives 4 - 3 = 1 on the way back. The remaining modes hold the end.
float wrap_time(double elapsed, float length, WrapMode mode)
{
    // Written as a negation so that a NaN length is caught along with zero and negative ones,
    // before fmod could divide by it.
    if (!(length > 0))
        return 0;
    double len = length;
    switch (mode)
    {
    case WrapMode::Loop:
        return static_cast<float>(std::fmod(elapsed, len));
    case WrapMode::PingPong: {
        double x = std::fmod(elapsed, 2 * len);
        return static_cast<float>(x <= len ? x : 2 * len - x);
    }
    default:
        return static_cast<float>(std::min(elapsed, len));
    }
}

void ClipBinding::bind(Object& root, AnimationClip clip, Component& owner)
{
    // Targets keep raw pointers to the clip's curves, and this shared pointer keeps those curves
    // alive. The lists must therefore be rebuilt whenever clip_ changes.
    clip_ = std::move(clip);
    owner_ = handle_of(owner);
    slots_.clear();
    targets_.clear();
    calls_.clear();
    if (!clip_)
        return;
    // At most one target and one slot a curve: the room is taken once, not grown.
    targets_.reserve(clip_->curves.size());
    slots_.reserve(clip_->curves.size());
    calls_.reserve(clip_->events.size());
    for (const ClipCurve& c : clip_->curves)
    {
        Object* o = c.path.empty() ? &root : root.find_child(c.path);
        if (!o)
        {
            report_fault(owner, "clips",
                         "clip \"" + clip_->name + "\": no object \"" + c.path + "\" below " +
                             root.path());
            continue;
        }
        Target t{&c, handle_of(*o), -1, nullptr, nullptr, nullptr, 0};
        if (c.property == ClipProperty::Field)
        {
            const TypeInfo* type = find_type(c.component_type);
            Component* comp = type ? o->get_component(*type) : nullptr;
            if (!comp)
            {
                report_fault(owner, "clips",
                             "clip \"" + clip_->name + "\": " + o->path() + " has no " +
                                 c.component_type);
                continue;
            }
            const FieldInfo* f = type->field(c.field);
            // A Field target follows the component rather than the object. The self and address
            // functions are kept beside it, so each access can go from the live component to the
            // member without a lookup by name.
            t.handle = handle_of(*comp);
            t.address = f->address;
            t.self = type->self;
            t.type = f->type;
        }
        else if (c.property != ClipProperty::Active)
        {
            // One slot serves all transform curves of an object: three curves for position x, y
            // and z make three targets but a single slot, and so at most one position write a
            // frame.
            auto it = std::find_if(slots_.begin(), slots_.end(),
                                   [&](const Slot& s) { return s.object == t.handle; });
            if (it == slots_.end())
            {
                Slot s;
                s.object = t.handle;
                s.euler = o->transform().local_euler_angles();
                slots_.push_back(s);
                it = slots_.end() - 1;
            }
            // Flags are or-ed in because several curves share the slot. They tell end_write which
            // parts of the transform this clip may touch.
            it->position |= c.property == ClipProperty::LocalPosition;
            it->euler_keyed |= c.property == ClipProperty::LocalEuler;
            it->scale |= c.property == ClipProperty::LocalScale;
            t.slot = static_cast<int>(it - slots_.begin());
        }
        targets_.push_back(t);
    }
    // An event is matched by name against every component of the root itself, not of its
    // descendants, so one event can yield several calls. The first lookup ignores the argument
    // count, which lets a wrong count be reported apart from an unknown name.
    for (size_t i = 0; i < clip_->events.size(); ++i)
    {
        const ClipEvent& e = clip_->events[i];
        bool found = false;
        for (Component* c : root.components())
            if (const OpInfo* named = c->type().op(e.function))
            {
                found = true;
                int given = std::holds_alternative<std::monostate>(e.argument) ? 0 : 1;
                const OpInfo* op = c->type().op(e.function, given);
                if (!op)
                    report_fault(owner, "clips",
                                 "clip \"" + clip_->name + "\": event " + e.function + " takes " +
                                     std::to_string(named->arity) +
                                     " argument(s), the clip gives " + std::to_string(given));
                else
                    calls_.push_back({i, handle_of(*c), op});
            }
        if (!found)
            report_fault(owner, "clips",
                         "clip \"" + clip_->name + "\": event: unknown operation \"" + e.function +
                             "\" on " + root.path());
    }
}

// Int and bool fields are widened to float so that one captured number suits every kind of target.
// A target that no longer exists reads as 0.
float ClipBinding::read(const Target& t) const
{
    const ClipCurve& c = *t.curve;
    switch (c.property)
    {
    case ClipProperty::LocalPosition:
    case ClipProperty::LocalScale: {
        Object* o = object_at(t.handle);
        if (!o)
            return 0;
        vec3 v = c.property == ClipProperty::LocalPosition ? o->transform().local_position()
                                                           : o->transform().local_scale();
        return v[c.channel];
    }
    case ClipProperty::LocalEuler:
        // The angles come from the slot rather than the transform, which is why capture refreshes
        // the slots before it reads.
        return slots_[static_cast<size_t>(t.slot)].euler[c.channel];
    case ClipProperty::Active: {
        Object* o = object_at(t.handle);
        return o && o->active_self() ? 1.0f : 0.0f;
    }
    case ClipProperty::Field: {
        Component* comp = static_cast<Component*>(t.handle.get());
        if (!comp)
            return 0;
        void* value = t.address(t.self(comp));
        if (t.type == &field_type<float>())
            return *static_cast<float*>(value);
        if (t.type == &field_type<int>())
            return static_cast<float>(*static_cast<int*>(value));
        if (t.type == &field_type<bool>())
            return *static_cast<bool*>(value) ? 1.0f : 0.0f;
        return *channel_ptr(value, t.type, c.channel);
    }
    }
    return 0;
}

// Transform channels are only staged here and take effect in end_write, so calls belong between
// begin_write and end_write.
void ClipBinding::write(Target& t, float value)
{
    const ClipCurve& c = *t.curve;
    if (t.slot >= 0)
    {
        Slot& s = slots_[static_cast<size_t>(t.slot)];
        vec3& v = c.property == ClipProperty::LocalPosition ? s.new_position
                  : c.property == ClipProperty::LocalScale  ? s.new_scale
                                                            : s.new_euler;
        v[c.channel] = value;
        return;
    }
    if (c.property == ClipProperty::Active)
    {
        // set_active is called only when the state would change. A value of exactly 0.5 counts as
        // off.
        if (Object* o = object_at(t.handle); o && o->active_self() != (value > 0.5f))
            o->set_active(value > 0.5f);
        return;
    }
    Component* comp = static_cast<Component*>(t.handle.get());
    if (!comp)
        return;
    // Whole-number fields round to the nearest, halves away from zero: 2.5 is stored as 3 and -2.5
    // as -3.
    void* field = t.address(t.self(comp));
    if (t.type == &field_type<float>())
        *static_cast<float*>(field) = value;
    else if (t.type == &field_type<int>())
        *static_cast<int*>(field) = static_cast<int>(std::lround(value));
    else if (t.type == &field_type<bool>())
        *static_cast<bool*>(field) = value > 0.5f;
    else
        *channel_ptr(field, t.type, c.channel) = value;
}

// Staged vectors start from the present values, so a clip that keys only position x leaves y and z
// as they are.
void ClipBinding::begin_write()
{
    for (Slot& s : slots_)
        if (Object* o = object_at(s.object))
        {
            s.new_position = o->transform().local_position();
            s.new_scale = o->transform().local_scale();
            s.new_euler = s.euler;
        }
}

// Setters run only for parts that are keyed and whose value differs, so a curve at rest causes no
// transform writes.
void ClipBinding::end_write()
{
    for (Slot& s : slots_)
        if (Object* o = object_at(s.object))
        {
            Transform& tr = o->transform();
            if (s.position && s.new_position != tr.local_position())
                tr.set_local_position(s.new_position);
            // Angles are compared with the slot's kept ones, and the kept copy moves on with the
            // rotation so that unkeyed angles start from it next frame.
            if (s.euler_keyed && s.new_euler != s.euler)
            {
                tr.set_local_rotation(euler(s.new_euler));
                s.euler = s.new_euler;
            }
            if (s.scale && s.new_scale != tr.local_scale())
                tr.set_local_scale(s.new_scale);
        }
}

// Expects a time already wrapped into the clip, such as wrap_time returns.
void ClipBinding::apply(float time)
{
    begin_write();
    for (Target& t : targets_)
        write(t, t.curve->curve.evaluate(time));
    end_write();
}

void ClipBinding::capture()
{
    for (Slot& s : slots_) // the angles as they stand, not as another clip last wrote them
        if (Object* o = object_at(s.object))
            s.euler = o->transform().local_euler_angles();
    for (Target& t : targets_)
        t.captured = read(t);
}

// Weight 0 gives the captured values and 1 the clip's. Without an earlier capture the blend would
// start from 0.
void ClipBinding::apply_blend(float time, float weight)
{
    begin_write();
    for (Target& t : targets_)
    {
        float to = t.curve->curve.evaluate(time);
        // From a captured 350 to 10 the difference is -340; adding 540 gives 200, and taking off
        // 180 leaves 20. The angle thus turns 20 degrees forward instead of 340 back.
        if (t.curve->property == ClipProperty::LocalEuler)
        {
            // Blend the short way round.
            float d = std::fmod(to - t.captured + 540.0f, 360.0f) - 180.0f;
            write(t, t.captured + d * weight);
        }
        else
            write(t, t.captured + (to - t.captured) * weight);
    }
    end_write();
}

void ClipBinding::fire_range(double lo, double hi, bool include_lo, bool include_hi)
{
    for (const EventCall& call : calls_)
    {
        const ClipEvent& e = clip_->events[call.event];
        // Each end is open unless its flag is set, so an event on the border between two frames or
        // passes is taken by just one of them.
        bool in = (e.time > lo || (include_lo && e.time == lo)) &&
                  (e.time < hi || (include_hi && e.time == hi));
        if (!in)
            continue;
        // Handles are resolved per call, since an earlier event in this loop may have removed or
        // disabled a later target.
        Component* target = static_cast<Component*>(call.component.get());
        if (!target || !target->is_active_and_enabled())
            continue;
        std::span<const Value> args(&e.argument,
                                    std::holds_alternative<std::monostate>(e.argument) ? 0 : 1);
        target->world().guarded(*target, [&] {
            std::string error;
            if (!call.op->call(*target, args, error))
                report_fault(*target, "", "clip event " + e.function + ": " + error);
        });
    }
}

void ClipBinding::fire_events(double from, double to, bool first)
{
    if (!clip_ || calls_.empty() || to < from)
        return;
    double len = clip_->length;
    WrapMode mode = clip_->wrap_mode;
    if (mode == WrapMode::Once || mode == WrapMode::Clamp || !(len > 0))
    {
        // Both ends are held at the length, so once the playhead has passed the end the range is
        // empty and nothing fires again. On the first call an empty range still fires events
        // exactly at its point.
        double a = std::min(from, len), b = std::min(to, len);
        if (b > a || first)
            fire_range(a, b, first, true);
        return;
    }
    // Loop and ping-pong: pass k covers [k len, (k + 1) len]; odd ping-pong passes run back.
    double k0 = std::floor(from / len), k1 = std::floor(to / len);
    constexpr int kMaxPasses = 64; // a frame longer than that many passes skips the rest
    for (double k = k0; k <= k1 && k < k0 + kMaxPasses; ++k)
    {
        bool first_of_frame = k == k0;
        double u0 = first_of_frame ? from - k * len : 0;
        double u1 = k == k1 ? to - k * len : len;
        // A loop's pass starts at 0, away from where the last one ended; a ping-pong pass starts
        // where the last one turned, whose event has fired already.
        bool include_start = first_of_frame ? first : mode == WrapMode::Loop;
        // An empty pass still runs if its start is included. A loop that stops exactly on its
        // length fires the events at 0 now, and the next frame, starting there, leaves them out.
        if (u1 <= u0 && !include_start)
            continue;
        bool backwards = mode == WrapMode::PingPong && std::fmod(k, 2.0) != 0;
        if (!backwards)
            fire_range(u0, u1, include_start, true);
        else
            fire_range(len - u1, len - u0, true, include_start);
    }
}
} // namespace platform

// A clip bound to one object tree: every curve resolved to its target once, then sampled each
// frame; and the passes of a playhead over a clip, so that events fire exactly once per pass.
#pragma once

#include "platform/anim/clip.h"
#include "platform/core/list_alloc.h"

#include <vector>

namespace platform
{
class Object;
class Component;

class ClipBinding
{
public:
    // Resolves targets below `root`; one that is missing is reported once against `owner` and
    // left out. Its lists come from the shared list pools: binding a copy's clips on its wake
    // reaches the heap only for clips of more curves than the pools' largest lists hold.
    void bind(Object& root, AnimationClip clip, Component& owner);
    const AnimationClip& clip() const { return clip_; }
    bool bound() const { return clip_ != nullptr; }

    void apply(float time); // writes the clip's values at `time` (seconds into the clip)
    void capture();         // remembers the present values of every bound property
    // Writes the captured values blended towards the clip's at `time` by weight 0..1.
    void apply_blend(float time, float weight);

    // Calls the events met when the playhead goes from `from` to `to` (seconds of unwrapped
    // playing time, to >= from) under the clip's wrap mode. `first`: `from` is the start of
    // playing, so an event exactly there fires too.
    void fire_events(double from, double to, bool first);

private:
    struct Slot // one animated transform
    {
        RawRef object;
        vec3 euler{0}; // the Euler angles kept between frames; reading them back would flip
        bool position = false, euler_keyed = false, scale = false;
        vec3 new_position{0}, new_euler{0}, new_scale{1};
    };
    struct Target
    {
        const ClipCurve* curve;
        RawRef handle;           // the object (transform, active) or the component (field)
        int slot = -1;           // transform properties
        void* (*address)(void*); // Field: the member in the component
        void* (*self)(Component*);
        const FieldType* type = nullptr;
        float captured = 0;
    };
    struct EventCall
    {
        size_t event;
        RawRef component;
        const OpInfo* op;
    };

    float read(const Target& t) const;
    void write(Target& t, float value);
    void begin_write();
    void end_write();
    void fire_range(double lo, double hi, bool include_lo, bool include_hi);

    AnimationClip clip_;
    RawRef owner_;
    PooledList<Slot> slots_;
    PooledList<Target> targets_;
    PooledList<EventCall> calls_; // by event order
};

// The clip time shown at `elapsed` seconds of playing under the wrap mode.
float wrap_time(double elapsed, float length, WrapMode mode);
} // namespace platform

// Animation clips as data: curves bound to properties of an object or its descendants (local
// position, Euler rotation, scale, the active flag, or any registered numeric or colour field
// such as "Image.fillAmount"), and events that call an operation by name at a time.
#pragma once

#include "platform/anim/curve.h"
#include "platform/core/registry.h"

#include <memory>
#include <string>
#include <vector>

namespace platform
{
GW_ENUM_NS(WrapMode, Once, Loop, PingPong, Clamp)

enum class ClipProperty
{
    LocalPosition,
    LocalEuler,
    LocalScale,
    Active, // on while the curve is above 0.5
    Field   // a registered component field: float, int, bool, vec2/3/4 or Color
};

struct ClipCurve
{
    std::string path; // "" the animated object, else "Child/Grandchild" below it
    ClipProperty property = ClipProperty::LocalPosition;
    int channel = -1;           // x y z w / r g b a as 0..3; -1 for a scalar field
    std::string component_type; // Field only: "Image"
    std::string field;          // Field only: "fillAmount"
    AnimationCurve curve;
};

struct ClipEvent
{
    float time = 0;
    std::string function; // an operation of a component on the animated object
    Value argument;       // none, or the one argument passed to it
};

struct ClipData
{
    std::string name;
    float length = 0; // seconds; the last key or event unless data says more
    WrapMode wrap_mode = WrapMode::Once;
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events; // sorted by time
};

// Clips are shared between copies of an object: they never change once loaded.
using AnimationClip = std::shared_ptr<const ClipData>;

// Data form: inline {"name", "wrapMode", "length", "curves": [{"path", "property", "keys"}],
// "events": [{"time", "function", "arg"}]}, or "anim:<name>" for assets/anim/<name>.json.
// Properties: "localPosition.x", "localEulerAngles.y", "localScale.z", "active",
// "Type.field" or "Type.field.<x|y|z|w|r|g|b|a>".
bool load_clip(const Json& j, ClipData& out, std::string& error);
void set_clip_folder(std::string dir); // where "anim:" names are found (default assets/anim)

template <> struct FieldCodec<AnimationClip>
{
    static std::string name() { return "clip"; }
    static bool load(const Json& j, AnimationClip& v, LoadContext& c);
    static void dump(const AnimationClip& v, Json& out);
    static bool is_set(const AnimationClip& v) { return v != nullptr; }
    static void hash(const AnimationClip& v, StateHasher& h)
    {
        h.value(v != nullptr);
        if (!v)
            return;
        h.text(v->name);
        h.value(v->length);
        h.value(v->curves.size());
        h.value(v->events.size());
    }
};
} // namespace platform

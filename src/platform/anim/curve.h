// Animation curves: keyframes with in/out tangents joined by cubic Hermite segments. Outside the
// keys a curve holds its end values, which is how the game's curves are authored.
#pragma once

#include "platform/core/registry.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace platform
{
struct Keyframe
{
    float time = 0;
    float value = 0;
    float in_tangent = 0;  // slope arriving at the key, value units per second
    float out_tangent = 0; // slope leaving the key; an infinite one makes the segment a step
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve
{
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys); // keys sorted by time
    static AnimationCurve constant(float value) { return AnimationCurve({{0, value, 0, 0}}); }
    static AnimationCurve linear(float t0, float v0, float t1, float v1);

    // No keys: 0. Before the first key and after the last: that key's value.
    float evaluate(float time) const;
    const std::vector<Keyframe>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    float start_time() const { return keys_.empty() ? 0 : keys_.front().time; }
    float end_time() const { return keys_.empty() ? 0 : keys_.back().time; }
    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> keys_;
};

// Data form: an array of keys, each [time, value], [time, value, inTangent, outTangent] or
// {"time", "value", "inTangent", "outTangent"}; a bare number is a constant curve. Tangents may be
// "inf" / "-inf" for stepped keys. Times must increase. On failure `error` says which key and why.
bool load_curve(const nlohmann::json& j, AnimationCurve& out, std::string& error);
void dump_curve(const AnimationCurve& curve, nlohmann::json& j);

template <> struct FieldCodec<AnimationCurve>
{
    static std::string name() { return "curve"; }
    static bool load(const Json& j, AnimationCurve& v, LoadContext& c);
    static void dump(const AnimationCurve& v, Json& out);
    static void hash(const AnimationCurve& v, StateHasher& h)
    {
        h.value(v.keys().size());
        h.bytes(v.keys().data(), v.keys().size() * sizeof(Keyframe));
    }
};
} // namespace platform

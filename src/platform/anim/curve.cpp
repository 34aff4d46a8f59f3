/*
 * Evaluates keyframe curves and converts them to and from JSON. Loading reads each key into a
 * common form, checks that times strictly increase, and replaces the caller's curve only once the
 * whole input has passed. Evaluation relies on that order for its binary search, then joins the
 * two surrounding keys with a cubic, or holds the earlier value where a tangent is infinite.
 * Dumping spells infinite tangents in the words the loader accepts.
 */
#include "platform/anim/curve.h"

#include "platform/core/load_context.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace platform
{
// The order of the keys is not checked here; evaluate needs them sorted by time.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {}

// With both tangents equal to the slope, the cubic becomes a straight line: from (0, 1) to (2, 5)
// the slope is 2, and the value at time 1 is 3. Equal times get slope 0 to avoid dividing by zero.
AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1)
{
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

float AnimationCurve::evaluate(float time) const
{
    if (keys_.empty())
        return 0;
    if (!(time > keys_.front().time)) // NaN lands here too
        return keys_.front().value;
    if (time >= keys_.back().time)
        return keys_.back().value;
    // First key strictly after `time`; the loop above guarantees one exists and is not the first.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // Here a.time <= time < b.time, so dt below is above zero. A time exactly on a key makes that
    // key a, with s at 0, and returns its value.
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // Either side being infinite makes a step that holds until the next key. Feeding infinity to
    // the cubic would yield NaN where its factor is 0.
    if (!std::isfinite(a.out_tangent) || !std::isfinite(b.in_tangent))
        return a.value;
    float dt = b.time - a.time;
    float s = (time - a.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    // Weights of the two values and two tangents. Tangents are slopes per second while s runs 0..1
    // over the segment, hence the factor dt. At s = 0.5 the values weigh 0.5 each and the tangents
    // 0.125 and -0.125.
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.out_tangent + h01 * b.value + h11 * dt * b.in_tangent;
}

namespace
{
// Only the listed spellings of infinity are taken as text, and only where the caller allows them;
// other strings fail.
bool read_number(const nlohmann::json& j, bool allow_infinite, float& out)
{
    if (j.is_number())
        return json_to_float(j, out);
    if (allow_infinite && j.is_string())
    {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "inf" || s == "Infinity")
            out = std::numeric_limits<float>::infinity();
        else if (s == "-inf" || s == "-Infinity")
            out = -std::numeric_limits<float>::infinity();
        else
            return false;
        return true;
    }
    return false;
}

// Array and object forms are both gathered into parts, in the order time, value, in, out, and then
// converted by one loop. Tangents left out keep what k already holds, which is 0 for a fresh key,
// so [1, 5] is a key with flat tangents.
bool read_key(const nlohmann::json& j, Keyframe& k, std::string& error)
{
    const nlohmann::json* parts[4] = {};
    if (j.is_array() && (j.size() == 2 || j.size() == 4))
    {
        for (size_t i = 0; i < j.size(); ++i)
            parts[i] = &j[i];
    }
    else if (j.is_object())
    {
        static constexpr const char* names[4] = {"time", "value", "inTangent", "outTangent"};
        for (auto it = j.begin(); it != j.end(); ++it)
        {
            auto n = std::find(std::begin(names), std::end(names), it.key());
            if (n == std::end(names))
            {
                error = "unknown key field \"" + it.key() + "\"";
                return false;
            }
            parts[n - std::begin(names)] = &it.value();
        }
        if (!parts[0] || !parts[1])
        {
            error = "a key needs \"time\" and \"value\"";
            return false;
        }
    }
    else
    {
        error = "a key is [time, value], [time, value, inTangent, outTangent] or an object";
        return false;
    }
    float* dest[4] = {&k.time, &k.value, &k.in_tangent, &k.out_tangent};
    static constexpr const char* labels[4] = {"time", "value", "inTangent", "outTangent"};
    // Only the last two parts, the tangents, may be infinite; an infinite time or value is
    // refused.
    for (int i = 0; i < 4; ++i)
        if (parts[i] && !read_number(*parts[i], i >= 2, *dest[i]))
        {
            error = std::string(labels[i]) + " is not a finite number";
            return false;
        }
    return true;
}

// JSON has no number for infinity, so it is written as a string that read_number understands.
nlohmann::json tangent_json(float t)
{
    if (std::isfinite(t))
        return t;
    return t > 0 ? "inf" : "-inf";
}
} // namespace

bool load_curve(const nlohmann::json& j, AnimationCurve& out, std::string& error)
{
    if (j.is_number())
    {
        float v = 0;
        if (!json_to_float(j, v))
        {
            error = "number " + j.dump() + " is beyond the range of a 32-bit float";
            return false;
        }
        out = AnimationCurve::constant(v);
        return true;
    }
    if (!j.is_array())
    {
        error = "a curve is an array of keys or a number";
        return false;
    }
    // An empty array passes and gives a curve without keys, which evaluates to 0.
    std::vector<Keyframe> keys(j.size());
    for (size_t i = 0; i < j.size(); ++i)
    {
        if (!read_key(j[i], keys[i], error))
        {
            error = "keys[" + std::to_string(i) + "]: " + error;
            return false;
        }
        // Equal times are refused as well: times 0, 1, 1 fail at keys[2].
        if (i > 0 && !(keys[i].time > keys[i - 1].time))
        {
            error = "keys[" + std::to_string(i) + "]: time " + std::to_string(keys[i].time) +
                    " is not after the previous key's " + std::to_string(keys[i - 1].time);
            return false;
        }
    }
    out = AnimationCurve(std::move(keys));
    return true;
}

bool FieldCodec<AnimationCurve>::load(const Json& j, AnimationCurve& v, LoadContext& c)
{
    std::string error;
    if (load_curve(j, v, error))
        return true;
    c.error(error);
    return false;
}

void FieldCodec<AnimationCurve>::dump(const AnimationCurve& v, Json& out)
{
    dump_curve(v, out);
}

// Keys are written in the four-part form whatever form they were loaded from, so a curve given as
// the number 5 comes out as [[0, 5, 0, 0]].
void dump_curve(const AnimationCurve& curve, nlohmann::json& j)
{
    j = nlohmann::json::array();
    for (const Keyframe& k : curve.keys())
        j.push_back({k.time, k.value, tangent_json(k.in_tangent), tangent_json(k.out_tangent)});
}
} // namespace platform

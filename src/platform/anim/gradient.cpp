/*
 * Samples colour gradients and converts them to and from JSON. Colour and alpha are separate key
 * lists with their own times, so evaluate looks up each one independently and joins the results.
 * The loader admits only key times within 0..1 that never go back, which the binary search in
 * locate depends on. A gradient is handed to the caller only after its mode and both lists have
 * been read without error.
 */
#include "platform/anim/gradient.h"

#include "platform/core/load_context.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace platform
{
namespace
{
// Index of the first key at or after t, and how far t lies from the key before it (0..1). The
// caller has handled t outside the keys, so 0 < index < size.
template <class Key> std::pair<size_t, float> locate(const std::vector<Key>& keys, float t)
{
    // When two keys share a time, the search stops at the first of them. With keys at 0, 0.5, 0.5
    // and 1, t = 0.5 gives index 1 and fraction 1, while t = 0.6 gives index 3 and fraction 0.1 /
    // 0.5 = 0.2, measured from the second of the pair.
    auto next = std::lower_bound(keys.begin(), keys.end(), t,
                                 [](const Key& k, float v) { return k.time < v; });
    size_t i = static_cast<size_t>(next - keys.begin());
    float span = keys[i].time - keys[i - 1].time;
    return {i, span > 0 ? (t - keys[i - 1].time) / span : 1.0f};
}
} // namespace

Gradient::Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas, GradientMode mode)
    : colors_(std::move(colors)), alphas_(std::move(alphas)), mode_(mode)
{
}

// Alpha goes into its own two keys, since colour keys carry only r, g and b.
Gradient Gradient::two(Color from, Color to)
{
    return Gradient({{0, from.r, from.g, from.b}, {1, to.r, to.g, to.b}}, {{0, from.a}, {1, to.a}});
}

Color Gradient::evaluate(float t) const
{
    t = t > 0 ? (t < 1 ? t : 1) : 0; // NaN reads as 0
    // Opaque white stands in for whatever has no keys: without colour keys the result is white,
    // and without alpha keys it is opaque.
    Color c{1, 1, 1, 1};
    if (!colors_.empty())
    {
        // Set when a single key decides the colour; it stays null when two keys are blended
        // straight into c.
        const ColorKey* k = nullptr;
        if (t <= colors_.front().time)
            k = &colors_.front();
        else if (t >= colors_.back().time)
            k = &colors_.back();
        else
        {
            auto [i, f] = locate(colors_, t);
            // Fixed takes the key at or after t, not the one before. With red at 0.5 and blue at
            // 1, t = 0.3 is red and t = 0.6 already blue. A fraction of 1 also takes the key as it
            // stands, with no arithmetic on its channels.
            if (mode_ == GradientMode::Fixed || f >= 1)
                k = &colors_[i];
            else
            {
                const ColorKey& a = colors_[i - 1];
                const ColorKey& b = colors_[i];
                c.r = a.r + (b.r - a.r) * f;
                c.g = a.g + (b.g - a.g) * f;
                c.b = a.b + (b.b - a.b) * f;
            }
        }
        if (k)
        {
            c.r = k->r;
            c.g = k->g;
            c.b = k->b;
        }
    }
    if (!alphas_.empty())
    {
        // Alpha follows the same rules over its own times. Keys of 1 at 0 and 0 at 0.5 blend to
        // 0.5 at t = 0.25.
        if (t <= alphas_.front().time)
            c.a = alphas_.front().alpha;
        else if (t >= alphas_.back().time)
            c.a = alphas_.back().alpha;
        else
        {
            auto [i, f] = locate(alphas_, t);
            c.a = mode_ == GradientMode::Fixed
                      ? alphas_[i].alpha
                      : alphas_[i - 1].alpha + (alphas_[i].alpha - alphas_[i - 1].alpha) * f;
        }
    }
    return c;
}

namespace
{
// Messages from the colour codec stay in the scratch context; the caller sees just false, and
// read_keys reports the position of the bad key. Any alpha in the colour is dropped.
bool read_rgb(const nlohmann::json& j, ColorKey& k)
{
    // The one colour syntax of our data files; a gradient's alpha lives in its alpha keys.
    LoadContext scratch;
    Color c;
    if (!FieldCodec<Color>::load(j, c, scratch))
        return false;
    k.r = c.r;
    k.g = c.g;
    k.b = c.b;
    return true;
}

// Shared by both lists, with read converting the value half of a key. A missing list is not an
// error and leaves out empty. Keys are appended as they pass, so out may be partly filled on
// failure and callers should hand in a list they can discard.
template <class Key, class Read>
bool read_keys(const nlohmann::json& j, const char* name, std::vector<Key>& out, Read read,
               std::string& error)
{
    auto it = j.find(name);
    if (it == j.end())
        return true;
    if (!it->is_array())
    {
        error = std::string(name) + ": not an array of keys";
        return false;
    }
    for (size_t i = 0; i < it->size(); ++i)
    {
        const nlohmann::json& e = (*it)[i];
        std::string where = std::string(name) + "[" + std::to_string(i) + "]: ";
        Key k;
        if (!e.is_array() || e.size() != 2 || !json_to_float(e[0], k.time))
        {
            error = where + "a key is [time, value]";
            return false;
        }
        // Both ends are allowed. The negated test also turns away a NaN, which would fail any
        // comparison.
        if (!(k.time >= 0 && k.time <= 1))
        {
            error = where + "time " + std::to_string(k.time) + " is outside 0..1";
            return false;
        }
        // Equal times are accepted, unlike in a curve, and give a hard change of colour at that
        // point.
        if (!out.empty() && k.time < out.back().time)
        {
            error = where + "time goes back from the previous key";
            return false;
        }
        if (!read(e[1], k))
        {
            error = where + "bad value";
            return false;
        }
        out.push_back(k);
    }
    return true;
}
} // namespace

bool load_gradient(const nlohmann::json& j, Gradient& out, std::string& error)
{
    if (!j.is_object())
    {
        error = "a gradient is an object with colorKeys, alphaKeys and mode";
        return false;
    }
    // Unknown names are refused, so a misspelt "colorkeys" is reported instead of being read as a
    // gradient with no colour keys.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "mode" && it.key() != "colorKeys" && it.key() != "alphaKeys")
        {
            error = "unknown gradient field \"" + it.key() + "\"";
            return false;
        }
    // Blend applies when the data names no mode.
    GradientMode mode = GradientMode::Blend;
    if (auto m = j.find("mode"); m != j.end())
    {
        if (*m == "Blend")
            mode = GradientMode::Blend;
        else if (*m == "Fixed")
            mode = GradientMode::Fixed;
        else
        {
            error = "mode: " + m->dump() + " is not Blend or Fixed";
            return false;
        }
    }
    std::vector<ColorKey> colors;
    std::vector<AlphaKey> alphas;
    auto alpha = [](const nlohmann::json& v, AlphaKey& k) { return json_to_float(v, k.alpha); };
    // Colours are read first, and the alpha list is not looked at if they fail, so error describes
    // the first problem met.
    if (!read_keys(j, "colorKeys", colors, read_rgb, error) ||
        !read_keys(j, "alphaKeys", alphas, alpha, error))
        return false;
    out = Gradient(std::move(colors), std::move(alphas), mode);
    return true;
}

bool FieldCodec<Gradient>::load(const Json& j, Gradient& v, LoadContext& c)
{
    std::string error;
    if (load_gradient(j, v, error))
        return true;
    c.error(error);
    return false;
}

void FieldCodec<Gradient>::dump(const Gradient& v, Json& out)
{
    dump_gradient(v, out);
}

// Mode and both lists are written even when a list is empty. Colours go out as three numbers,
// because alpha has its own list.
void dump_gradient(const Gradient& gradient, nlohmann::json& j)
{
    j = nlohmann::json::object();
    j["mode"] = gradient.mode() == GradientMode::Fixed ? "Fixed" : "Blend";
    auto& colors = j["colorKeys"] = nlohmann::json::array();
    for (const ColorKey& k : gradient.color_keys())
        colors.push_back({k.time, {k.r, k.g, k.b}});
    auto& alphas = j["alphaKeys"] = nlohmann::json::array();
    for (const AlphaKey& k : gradient.alpha_keys())
        alphas.push_back({k.time, k.alpha});
}
} // namespace platform

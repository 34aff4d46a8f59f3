// Colour gradients: colour keys and alpha keys over 0..1, blended or held, sampled clamped.
#pragma once

#include "platform/core/color.h"
#include "platform/core/registry.h"

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace platform
{
struct ColorKey
{
    float time = 0; // 0..1
    float r = 1, g = 1, b = 1;
    bool operator==(const ColorKey&) const = default;
};

struct AlphaKey
{
    float time = 0; // 0..1
    float alpha = 1;
    bool operator==(const AlphaKey&) const = default;
};

enum class GradientMode
{
    Blend, // linear between neighbouring keys
    Fixed  // each key's value holds from the previous key up to and including its own time
};

class Gradient
{
public:
    Gradient() = default;
    // Keys sorted by time. No colour keys means white, no alpha keys means opaque.
    Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas,
             GradientMode mode = GradientMode::Blend);
    static Gradient two(Color from, Color to);

    Color evaluate(float t) const; // t clamped to 0..1
    const std::vector<ColorKey>& color_keys() const { return colors_; }
    const std::vector<AlphaKey>& alpha_keys() const { return alphas_; }
    GradientMode mode() const { return mode_; }
    bool operator==(const Gradient&) const = default;

private:
    std::vector<ColorKey> colors_;
    std::vector<AlphaKey> alphas_;
    GradientMode mode_ = GradientMode::Blend;
};

// Data form: {"mode": "Blend" | "Fixed", "colorKeys": [[time, colour], ...],
// "alphaKeys": [[time, alpha], ...]}; a colour as data files write one (its alpha unused). Times
// are in 0..1 and must not decrease.
bool load_gradient(const nlohmann::json& j, Gradient& out, std::string& error);
void dump_gradient(const Gradient& gradient, nlohmann::json& j);

template <> struct FieldCodec<Gradient>
{
    static std::string name() { return "gradient"; }
    static bool load(const Json& j, Gradient& v, LoadContext& c);
    static void dump(const Gradient& v, Json& out);
    static void hash(const Gradient& v, StateHasher& h)
    {
        h.value(v.mode());
        h.value(v.color_keys().size());
        h.bytes(v.color_keys().data(), v.color_keys().size() * sizeof(ColorKey));
        h.value(v.alpha_keys().size());
        h.bytes(v.alpha_keys().data(), v.alpha_keys().size() * sizeof(AlphaKey));
    }
};
} // namespace platform

// Linear RGBA colour, components 0..1. Data files write [r, g, b(, a)] or "#rrggbb(aa)".
#pragma once

#include <glm/vec4.hpp>

namespace platform
{
struct Color
{
    float r = 1, g = 1, b = 1, a = 1;
    glm::vec4 vec() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
};

inline Color lerp(const Color& x, const Color& y, float t)
{
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}
} // namespace platform

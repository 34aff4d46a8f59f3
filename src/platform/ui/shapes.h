// Signed distances to the simple shapes interface pictures are drawn from (negative inside), in
// whatever units the points are given in. Shared by the painted sprites and the vector icons.
#pragma once

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <initializer_list>
#include <span>

namespace platform::shapes
{
inline float circle(glm::vec2 p, glm::vec2 c, float r)
{
    return glm::length(p - c) - r;
}

inline float box(glm::vec2 p, glm::vec2 c, glm::vec2 half, float radius = 0)
{
    glm::vec2 q = glm::abs(p - c) - half + radius;
    return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// A stroke of half-width r from a to b, round-ended.
inline float segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r)
{
    glm::vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// Convex or not: even-odd inside test with the distance to the nearest edge.
inline float polygon(glm::vec2 p, std::span<const glm::vec2> v)
{
    float d = glm::dot(p - v[0], p - v[0]);
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
    {
        glm::vec2 e = v[j] - v[i], w = p - v[i];
        glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -std::sqrt(d) : std::sqrt(d);
}

inline float polygon(glm::vec2 p, std::initializer_list<glm::vec2> v)
{
    return polygon(p, std::span<const glm::vec2>(v.begin(), v.size()));
}

// A stroke of half-width r along the circle (c, radius) from angle a0 to a1 (radians,
// counter-clockwise from +x, a1 > a0), round-ended.
inline float arc(glm::vec2 p, glm::vec2 c, float radius, float a0, float a1, float r)
{
    const float two_pi = 6.28318531f;
    glm::vec2 d = p - c;
    float a = std::atan2(d.y, d.x);
    while (a < a0)
        a += two_pi;
    while (a > a0 + two_pi)
        a -= two_pi;
    if (a <= a1)
        return std::abs(glm::length(d) - radius) - r;
    glm::vec2 e0 = c + radius * glm::vec2(std::cos(a0), std::sin(a0));
    glm::vec2 e1 = c + radius * glm::vec2(std::cos(a1), std::sin(a1));
    return std::min(glm::length(p - e0), glm::length(p - e1)) - r;
}

inline float unite(float a, float b)
{
    return std::min(a, b);
}
inline float subtract(float a, float b)
{
    return std::max(a, -b);
}
} // namespace platform::shapes

/*
 * Produces the random sequence and shapes it into integers, floats and points on or in a sphere.
 * Every draw goes through next_u32, which advances the shared state s_, so the order of calls
 * decides the results.
 */
#include "platform/core/random.h"

#include <cmath>

namespace platform
{
namespace
{
uint64_t splitmix(uint64_t& x)
{
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::set_seed(uint64_t seed)
{
    seed_ = seed;
    // The seed is stretched over the four words by splitmix, because xoshiro would stay at zero
    // for ever from an all-zero state.
    uint64_t x = seed;
    for (uint64_t& s : s_)
        s = splitmix(x);
}

uint32_t Random::next_u32()
{
    // xoshiro256**
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return static_cast<uint32_t>(result >> 32);
}

int Random::range(int a, int b)
{
    if (b <= a)
        return a;
    // The 64-bit span cannot overflow. For range(1, 7) it is 6, and a draw of 2^31 gives 1 + 3 =
    // 4.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a +
                            static_cast<int64_t>((static_cast<uint64_t>(next_u32()) * span) >> 32));
}

float Random::range(float a, float b)
{
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    float t = static_cast<float>(next_u32() >> 8) / 16777215.0f;
    return a + (b - a) * t;
}

vec3 Random::on_unit_sphere()
{
    float z = range(-1.0f, 1.0f);
    float phi = range(0.0f, 6.28318530718f);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

vec3 Random::inside_unit_sphere()
{
    // Half the radius holds an eighth of the volume; the cube root maps 1/8 to 1/2, which spreads
    // points evenly.
    return on_unit_sphere() * std::cbrt(value());
}
} // namespace platform

// One seedable random source; a seed gives a reproducible run on every machine (no
// implementation-defined distributions).
#pragma once

#include "platform/core/math.h"
#include "platform/core/state_hash.h"

#include <cstdint>

namespace platform
{
class Random
{
public:
    explicit Random(uint64_t seed = 1) { set_seed(seed); }
    void set_seed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    uint32_t next_u32();
    int range(int a, int b);       // [a, b); b itself never comes out; a when b <= a
    float range(float a, float b); // [a, b], both ends possible
    float value() { return range(0.0f, 1.0f); }
    vec3 on_unit_sphere();
    vec3 inside_unit_sphere();
    // Where the sequence stands, for the state hash.
    void hash_state(StateHasher& h) const { h.bytes(s_, sizeof s_); }

private:
    uint64_t seed_ = 1;
    uint64_t s_[4] = {};
};
} // namespace platform

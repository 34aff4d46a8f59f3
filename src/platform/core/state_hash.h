// The state hash of a running world: one walk of the field registry over every active object in
// scene order (its transform, its components' registered fields and what a type adds beyond
// them, such as a body's velocities), with the time scale, the game time and the random source.
// Two runs fed the same input and frame times hash alike frame by frame; replays compare them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform
{
class Object;
class World;

// A 64-bit running hash of bytes, fed in the order the walk meets them.
class StateHasher
{
public:
    void bytes(const void* data, size_t n);
    template <class T> void value(const T& v) { bytes(&v, sizeof v); }
    void text(std::string_view s)
    {
        value(s.size());
        bytes(s.data(), s.size());
    }
    uint64_t result() const;

private:
    void mix(uint64_t word);
    uint64_t h_ = 0x6a09e667f3bcc909ull;
    uint64_t length_ = 0;
};

// One object's own hash (its children are hashed on their own).
struct ObjectHash
{
    const Object* object;
    uint64_t hash;
};

// The frame's hash. With `objects`, also each active object's hash, in the same order.
uint64_t hash_world_state(World& world, std::vector<ObjectHash>* objects = nullptr);
} // namespace platform

// The state hash of a running world: one walk of the field registry over every active object in
// scene order (its transform, its components' registered fields and what a type adds beyond
// them, such as a body's velocities), with the time scale, the game time and the random source.
// Two runs fed the same input and frame times hash alike frame by frame; replays compare them.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform
{
class Object;
class World;

// A 64-bit running hash of bytes, fed in the order the walk meets them.
// Inline: the walk feeds it a few bytes at a time, hundreds of thousands of times a second.
class StateHasher
{
public:
    void bytes(const void* data, size_t n)
    {
        // In a local: bytes read through a char pointer could alias the member, which would
        // keep it in memory and put a store and a load on every step of the chain.
        uint64_t h = h_;
        const auto* p = static_cast<const unsigned char*>(data);
        length_ += n;
        const size_t whole = n;
        for (; n >= 8; n -= 8, p += 8)
            h = mix(h, load<uint64_t>(p));
        // The last few bytes as whole loads (overlapping what came before): copying them one by
        // one into a word stalls the load that reads the word back.
        if (n > 0)
            h = mix(h, (whole >= 8 ? load<uint64_t>(p + n - 8) : short_word(p, n)) ^
                           (uint64_t{n} << 59));
        h_ = h;
    }
    template <class T> void value(const T& v)
    {
        if constexpr (sizeof(T) < 8)
        {
            uint64_t w = 0;
            std::memcpy(&w, &v, sizeof v);
            length_ += sizeof v;
            h_ = mix(h_, w ^ (uint64_t{sizeof v} << 59));
        }
        else
            bytes(&v, sizeof v);
    }
    void text(std::string_view s)
    {
        value(s.size());
        bytes(s.data(), s.size());
    }
    uint64_t result() const;

private:
    static constexpr uint64_t kMul = 0x9fb21c651e98df25ull;
    // The multiply is off the chain from one word to the next, which is only an add and a
    // rotation: the walk is bound by that chain's latency. result() mixes the bits thoroughly.
    static uint64_t mix(uint64_t h, uint64_t word) { return std::rotl(h + word * kMul, 29); }
    template <class T> static uint64_t load(const unsigned char* p)
    {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static uint64_t short_word(const unsigned char* p, size_t n) // 1 to 7 bytes
    {
        if (n >= 4)
            return load<uint32_t>(p) | (load<uint32_t>(p + n - 4) << 32);
        if (n >= 2)
            return load<uint16_t>(p) | (load<uint16_t>(p + n - 2) << 16);
        return p[0];
    }
    uint64_t h_ = 0x6a09e667f3bcc909ull;
    uint64_t length_ = 0;
};

// One object's own hash (its children are hashed on their own).
struct ObjectHash
{
    const Object* object;
    uint64_t hash;
};

// The frame's hash: of the time scale, the game time, the frame count and the random source,
// then of each active object's own hash in scene order. With `objects`, also those hashes.
uint64_t hash_world_state(World& world, std::vector<ObjectHash>* objects = nullptr);
} // namespace platform

// The soak's memory log: once a game minute a line with the live objects, the pools' blocks and
// the process's memory, and the rule that says whether a run of such lines stayed flat.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform
{
class World;

struct MemorySample
{
    long minute = 0;
    size_t live_objects = 0;
    size_t pool_in_use = 0;   // blocks handed out: objects, components, routine frames
    size_t pool_capacity = 0; // blocks carved for them
    size_t bullet_blocks = 0; // blocks the physics library took from the heap
    size_t heap_kb = 0;       // the allocator's bytes in use (0 where it cannot say)
    size_t resident_kb = 0;
    // Under AddressSanitizer only: what its allocator has mapped and how much of that is free to
    // hand out (heap_kb is then its live bytes; the rest is mostly its quarantine).
    size_t allocator_mapped_kb = 0;
    size_t allocator_free_kb = 0;
};

size_t resident_kb(); // of this process, 0 where the system cannot say
// Built with AddressSanitizer: its allocator owns the heap, and the memory line reports on it.
bool address_sanitizer_build();
MemorySample sample_memory(const World& world, long minute);
std::string memory_line(const MemorySample& s);
std::optional<MemorySample> parse_memory_line(std::string_view line);

struct MemoryBounds
{
    long warmup_minutes = 5;
    double max_growth = 0.01; // resident memory after the warm-up, as a fraction
    // Pools grow with the busiest wave seen; after the warm-up they may grow this much more.
    double max_pool_growth = 0.25;
};
// Empty when the samples stayed within the bounds, else what grew and by how much.
std::string memory_growth_fault(std::span<const MemorySample> samples, const MemoryBounds& bounds);

// Logs a line each time another game minute (unscaled) has passed.
class MemoryLog
{
public:
    void after_frame(const World& world);

private:
    long next_minute_ = 1;
};
} // namespace platform

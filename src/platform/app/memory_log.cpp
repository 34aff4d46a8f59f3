/*
 * Measures the world's block pools and the process's memory, writes them as one log line a game
 * minute, and reads such lines back to judge whether memory stayed flat. Writing and parsing share
 * one format string, so a line survives the round trip. The judgement takes the first sample past
 * the warm-up as its base and compares it with the highest values from there on.
 */
#include "platform/app/memory_log.h"

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scheduler.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_memory.h"

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GW_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Clang answers through __has_feature, GCC defines this macro. A compiler that does both repeats
// an identical definition, which is legal; with neither, the name counts as 0 in the #if tests
// below.
#define GW_ADDRESS_SANITIZER 1
#endif

#if GW_ADDRESS_SANITIZER
// The sanitizer runtime's own books; glibc's mallinfo2 knows nothing of its heap.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" size_t __sanitizer_get_heap_size();
extern "C" size_t __sanitizer_get_free_bytes();
#endif

namespace platform
{
size_t resident_kb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    // statm counts in pages, total size first and resident second. With 4096-byte pages, 25600
    // resident pages give 25600 * 4096 / 1024 = 102400 kB.
    unsigned long long size = 0, resident = 0;
    int n = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    long page = sysconf(_SC_PAGESIZE);
    return n == 2 && page > 0
               ? static_cast<size_t>(resident * static_cast<unsigned long long>(page) / 1024)
               : 0;
}

bool address_sanitizer_build()
{
#if GW_ADDRESS_SANITIZER
    return true;
#else
    return false;
#endif
}

MemorySample sample_memory(const World& world, long minute)
{
    MemorySample s;
    s.minute = minute;
    s.live_objects = world.object_count();
    s.pool_in_use = world.object_blocks().in_use();
    s.pool_capacity = world.object_blocks().capacity();
    // Objects come from the world's own blocks; types that keep a pool add theirs here, and the
    // routine frames follow, so both totals cover the three sources.
    for (const TypeInfo* t : all_types())
        if (t->pool)
        {
            s.pool_in_use += t->pool->in_use();
            s.pool_capacity += t->pool->capacity();
        }
    FramePoolUse frames = routine_frame_pool_use();
    s.pool_in_use += frames.in_use;
    s.pool_capacity += frames.capacity;
    s.bullet_blocks = bullet_heap_blocks();
#if GW_ADDRESS_SANITIZER
    s.heap_kb = __sanitizer_get_current_allocated_bytes() / 1024;
    s.allocator_mapped_kb = __sanitizer_get_heap_size() / 1024;
    s.allocator_free_kb = __sanitizer_get_free_bytes() / 1024;
#else
    s.heap_kb = mallinfo2().uordblks / 1024;
#endif
    s.resident_kb = resident_kb();
    return s;
}

namespace
{
// Used by snprintf and sscanf alike, so a change of wording also stops older lines from parsing.
// The text must begin at "memory:"; a log prefix in front makes the parse fail.
constexpr const char* kLineFormat =
    "memory: minute %ld: %zu live objects, pools %zu of %zu blocks, "
    "%zu physics blocks, heap %zu kB, resident %zu kB";
}

std::string memory_line(const MemorySample& s)
{
    char text[320];
    // snprintf returns the length the whole line needs, which can exceed the buffer. The
    // sanitizer's tail is therefore added only when the line fitted.
    int n = std::snprintf(text, sizeof text, kLineFormat, s.minute, s.live_objects, s.pool_in_use,
                          s.pool_capacity, s.bullet_blocks, s.heap_kb, s.resident_kb);
#if GW_ADDRESS_SANITIZER
    // Mapped less live and free is mostly the quarantine of freed blocks: live bytes flat while
    // resident memory grows is that quarantine filling, not the game.
    if (n > 0 && static_cast<size_t>(n) < sizeof text)
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n),
                      " (sanitizer heap: %zu kB live, %zu kB mapped, %zu kB free)", s.heap_kb,
                      s.allocator_mapped_kb, s.allocator_free_kb);
#else
    (void)n;
#endif
    return text;
}

std::optional<MemorySample> parse_memory_line(std::string_view line)
{
    // sscanf needs a terminated string, which a string_view does not promise.
    std::string text(line);
    MemorySample s;
    // Seven is the number of conversions in the format. What follows the last number is not
    // checked, so a line with the sanitizer's tail parses too, with the two allocator fields left
    // at 0.
    if (std::sscanf(text.c_str(), kLineFormat, &s.minute, &s.live_objects, &s.pool_in_use,
                    &s.pool_capacity, &s.bullet_blocks, &s.heap_kb, &s.resident_kb) != 7)
        return std::nullopt;
    return s;
}

std::string memory_growth_fault(std::span<const MemorySample> samples, const MemoryBounds& bounds)
{
    // Samples are taken in the order given, so the base is the first one at or past the warm-up,
    // not the smallest.
    const MemorySample* base = nullptr;
    for (const MemorySample& s : samples)
        if (s.minute >= bounds.warmup_minutes)
        {
            base = &s;
            break;
        }
    if (!base)
        return "no memory line after the warm-up of " + std::to_string(bounds.warmup_minutes) +
               " minutes";
    // Peaks are compared rather than the last sample, so growth that later shrinks still counts.
    // Equal values keep the earliest minute.
    size_t peak_rss = base->resident_kb, peak_pool = base->pool_capacity;
    long rss_minute = base->minute, pool_minute = base->minute;
    for (const MemorySample* s = base; s != samples.data() + samples.size(); ++s)
    {
        if (s->resident_kb > peak_rss)
            peak_rss = s->resident_kb, rss_minute = s->minute;
        if (s->pool_capacity > peak_pool)
            peak_pool = s->pool_capacity, pool_minute = s->minute;
    }
    auto growth = [](size_t from, size_t to) {
        // A base of 0 means the value was unknown or nothing was there, and counts as no growth
        // instead of dividing by zero. From 100000 to 101000 kB gives 0.01, which the 1e-9 slack
        // below lets pass a bound of 0.01.
        return from ? static_cast<double>(to) / static_cast<double>(from) - 1.0 : 0.0;
    };
    auto percent = [](double g) { return format_general(static_cast<float>(g * 100.0)) + "%"; };
    std::string fault;
    if (growth(base->resident_kb, peak_rss) > bounds.max_growth + 1e-9) // "at most" holds at it
        fault = "resident memory grew " + percent(growth(base->resident_kb, peak_rss)) +
                " from minute " + std::to_string(base->minute) + " to minute " +
                std::to_string(rss_minute) + " (" + std::to_string(base->resident_kb) + " to " +
                std::to_string(peak_rss) + " kB; at most " + percent(bounds.max_growth) + ")";
    if (growth(base->pool_capacity, peak_pool) > bounds.max_pool_growth + 1e-9)
        fault += std::string(fault.empty() ? "" : "; ") + "pools grew " +
                 percent(growth(base->pool_capacity, peak_pool)) + " from minute " +
                 std::to_string(base->minute) + " to minute " + std::to_string(pool_minute) + " (" +
                 std::to_string(base->pool_capacity) + " to " + std::to_string(peak_pool) +
                 " blocks; at most " + percent(bounds.max_pool_growth) + ")";
    return fault;
}

void MemoryLog::after_frame(const World& world)
{
    double minutes = world.time().realtime_since_startup() / 60.0;
    // The slack absorbs rounding in the summed time. One call logs at most one line, so after a
    // jump over several minutes the following frames catch up one line at a time.
    if (minutes + 1e-9 < static_cast<double>(next_minute_))
        return;
    log_info(memory_line(sample_memory(world, next_minute_)));
    ++next_minute_;
}
} // namespace platform

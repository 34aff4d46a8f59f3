/*
 * Checks the memory log written once a minute and the judgement of growth drawn from it. A sample
 * is taken from a world, written as a line, read back, and judged in a series against the figures
 * at the end of a five-minute warm-up. The early tests use made-up samples and lines. The last one
 * runs whole worlds with a planted leak through the full chain, with a log recorder catching the
 * lines.
 */
#include "headless_world.h"
#include "platform/app/memory_log.h"
#include "platform/core/log.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using platform::MemoryBounds;
using platform::MemorySample;

namespace
{
// Joins two columns into samples for minutes 1, 2, 3 and on. The pools column needs an entry for
// each resident figure, as its length is not checked.
std::vector<MemorySample> minutes_of(std::vector<size_t> resident, std::vector<size_t> pools)
{
    std::vector<MemorySample> out;
    for (size_t i = 0; i < resident.size(); ++i)
    {
        MemorySample s;
        s.minute = static_cast<long>(i + 1);
        s.resident_kb = resident[i];
        s.pool_capacity = pools[i];
        out.push_back(s);
    }
    return out;
}
} // namespace

TEST(MemoryLog, JudgesGrowthFromTheEndOfTheWarmUp)
{
    struct Case
    {
        const char* what;
        std::vector<size_t> resident, pools;
        const char* fault; // a part of the fault text, or "" for none
    };
    // The fifth figure is the base. From 1000 kB, growth to 1010 is exactly 1% and passes, while
    // 1012 fails. Pools may grow by a quarter, so 100 to 130 fails.
    const Case cases[] = {
        {"warm-up growth does not count",
         {100, 150, 190, 199, 200, 201, 200, 202},
         {10, 50, 90, 100, 100, 100, 100, 100},
         ""},
        {"within 1% of minute 5",
         {200, 200, 200, 200, 1000, 1005, 1010, 1008},
         {100, 100, 100, 100, 100, 100, 100, 100},
         ""},
        {"resident past 1%",
         {200, 200, 200, 200, 1000, 1004, 1008, 1012},
         {100, 100, 100, 100, 100, 100, 100, 100},
         "resident memory grew 1.2% from minute 5 to minute 8 (1000 to 1012 kB"},
        {"a peak in between counts",
         {200, 200, 200, 200, 1000, 1030, 1000, 1000},
         {100, 100, 100, 100, 100, 100, 100, 100},
         "to minute 6"},
        {"pools past a quarter",
         {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000},
         {100, 100, 100, 100, 100, 110, 120, 130},
         "pools grew 30% from minute 5 to minute 8"},
        {"no line after the warm-up",
         {1000, 1000, 1000},
         {1, 1, 1},
         "no memory line after the warm-up of 5 minutes"},
    };
    for (const Case& c : cases)
    {
        // The empty braces stand for the default bounds, which the figures in the table rely on.
        std::string fault = platform::memory_growth_fault(minutes_of(c.resident, c.pools), {});
        // A search for an empty text succeeds in any string, so "no fault" has to be compared for
        // equality.
        if (*c.fault == 0)
            EXPECT_EQ(fault, "") << c.what;
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
    }
}

TEST(MemoryLog, ReadsBackTheLinesItWrites)
{
    // All figures differ, so a swap of two checked columns would show.
    MemorySample s{7, 1800, 5300, 10176, 921, 4590, 28168};
    std::optional<MemorySample> back = platform::parse_memory_line(platform::memory_line(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->minute, 7);
    EXPECT_EQ(back->live_objects, 1800u);
    EXPECT_EQ(back->pool_capacity, 10176u);
    EXPECT_EQ(back->resident_kb, 28168u);
    EXPECT_FALSE(platform::parse_memory_line("helmet collision"));
    // The right beginning is not enough: a line cut short is refused, not returned half filled.
    EXPECT_FALSE(platform::parse_memory_line("memory: minute 3: 12 live objects"));
}

// glibc's figures know nothing of the sanitizer's heap: its own books give the live bytes.
TEST(MemoryLog, UnderAddressSanitizerTheHeapIsItsAllocatorsLiveBytes)
{
    if (!platform::address_sanitizer_build())
        GTEST_SKIP() << "not built with AddressSanitizer";
    HeadlessWorld w;
    std::vector<std::unique_ptr<char[]>> kept;
    const MemorySample before = platform::sample_memory(w.world, 1);
    // 64 blocks of 64 kB make 4096 kB; the bound of 4000 leaves a little room for other memory
    // freed in between.
    for (int i = 0; i < 64; ++i)
        kept.emplace_back(new char[64 * 1024]);
    const MemorySample after = platform::sample_memory(w.world, 2);
    EXPECT_GE(after.heap_kb, before.heap_kb + 4000);
    EXPECT_GE(after.allocator_mapped_kb, after.heap_kb);
    EXPECT_NE(platform::memory_line(after).find(std::to_string(after.heap_kb) + " kB live"),
              std::string::npos);
}

// Ten game minutes of a world that leaks in one way each: the log's lines catch it.
TEST(MemoryLog, CatchesALeakPlantedInTheWorld)
{
    enum class Leak
    {
        None,
        Memory,
        Objects
    };
    struct Case
    {
        Leak leak;
        const char* fault;
    };
    for (const Case& c : {Case{Leak::None, ""}, Case{Leak::Memory, "resident memory grew"},
                          Case{Leak::Objects, "pools grew"}})
    {
        HeadlessWorld w;
        w.dt = 1.0 / 4; // ten minutes in few frames
        std::vector<std::string> lines;
        platform::set_log_recorder(
            [&](platform::LogLevel, std::string_view text) { lines.emplace_back(text); });
        std::vector<std::unique_ptr<char[]>> kept; // reachable: a leak the leak checker misses
        platform::MemoryLog log;
        size_t logged = 0;
        // Steps of 1/4 s make 240 frames a minute, 2400 in all.
        for (int frame = 0; frame < 10 * 60 * 4; ++frame)
        {
            w.step();
            log.after_frame(w.world);
            // Leaking only in frames that logged something ties the leak to the minutes, not to
            // the frame rate.
            if (lines.size() == logged)
                continue;
            logged = lines.size();
            if (c.leak == Leak::Memory)
            {
                // A twentieth of the process each minute, touched so that it is resident.
                size_t bytes = platform::resident_kb() * 1024 / 20;
                kept.emplace_back(new char[bytes]);
                std::memset(kept.back().get(), 1, bytes);
            }
            // The sample of minute 5 sees 800 leaked objects, that of minute 10 sees 1800.
            if (c.leak == Leak::Objects)
                for (int i = 0; i < 200; ++i)
                    w.world.create_object("Leaked");
        }
        // The recorder refers to the local list of lines, so it must go before that list does; a
        // later log message would write to a dead vector.
        platform::set_log_recorder({});
        std::vector<MemorySample> samples;
        // The recorder takes every message; those that are not memory lines fail to parse and drop
        // out.
        for (const std::string& line : lines)
            if (auto s = platform::parse_memory_line(line))
                samples.push_back(*s);
        // An assertion that ends the test, since back() on an empty list would be undefined.
        ASSERT_EQ(samples.size(), 10u);
        EXPECT_EQ(samples.back().minute, 10);
        std::string fault = platform::memory_growth_fault(samples, MemoryBounds{});
        if (*c.fault == 0)
            EXPECT_EQ(fault, "") << lines.back();
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
}

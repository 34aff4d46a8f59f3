// The bot plays ten game minutes: the memory log's lines stay within the soak's bounds.
#include "game_run.h"
#include "platform/app/memory_log.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

TEST(Soak, TenMinutesOfAutoplayStayFlatAfterTheWarmUp)
{
    if (platform::address_sanitizer_build())
    {
        // Freed blocks wait in the sanitizer's quarantine, which fills up for as long as its cap
        // allows (256 MB): a small cap fills within the warm-up, so what grows after it is the
        // game.
        const char* given = std::getenv("ASAN_OPTIONS");
        std::string options = std::string(given ? given : "") + ":quarantine_size_mb=16";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
    scenario::GameRun r = scenario::run_game("soak", "--autoplay --seconds 600 --seed 1");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump(1);
    std::vector<platform::MemorySample> samples;
    for (const auto& line : r.report["log"])
        if (auto s = platform::parse_memory_line(line["text"].get<std::string>()))
            samples.push_back(*s);
    ASSERT_EQ(samples.size(), 10u) << r.report["log"].dump(1);
    platform::MemoryBounds bounds;
    if (platform::address_sanitizer_build())
        bounds.max_growth = 0.02; // the sanitizer's own books grow with the run's history
    EXPECT_EQ(platform::memory_growth_fault(samples, bounds), "");
}

/*
 * Checks the two summaries a run's report is built from: frame-time statistics and a log with a
 * limited number of lines. FrameStats is fed samples one at a time and its estimates are compared
 * with exact values from a sorted list, then tried at the ends of its range. ReportLog is filled
 * with numbered lines below, at and above its limit, and its JSON must keep both ends and put one
 * entry in place of the gap.
 */
#include "platform/app/run_stats.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <vector>

using platform::FrameStats;
using platform::ReportLog;

TEST(FrameStats, PercentilesStayWithinHalfAPercentOfTheSortedSamples)
{
    // The fixed seed gives the same samples on every run, so a failure can be repeated. The
    // log-normal spread covers very short and very long frames in one set.
    std::mt19937 rng(3);
    std::lognormal_distribution<double> frame_ms(0.0, 1.5);
    std::vector<double> samples;
    FrameStats stats;
    double sum = 0;
    for (int i = 0; i < 20000; ++i)
    {
        double ms = frame_ms(rng);
        samples.push_back(ms);
        stats.add(ms);
        sum += ms;
    }
    std::sort(samples.begin(), samples.end());
    for (double p : {0.0, 0.5, 0.9, 0.99, 1.0})
    {
        SCOPED_TRACE(p);
        // The rank is rounded to the nearest index: for p = 0.99 and 20000 samples it is 19799.01
        // + 0.5, cut to 19799.
        double exact = samples[static_cast<size_t>(p * (samples.size() - 1) + 0.5)];
        // The tolerance is relative, half a percent of the exact value, so short frames are held
        // as tightly as long ones.
        EXPECT_NEAR(stats.percentile(p), exact, exact * 0.005);
    }
    EXPECT_DOUBLE_EQ(stats.max(), samples.back());
    EXPECT_NEAR(stats.mean(), sum / samples.size(), 1e-9);
}

TEST(FrameStats, EdgesOfTheRange)
{
    FrameStats none;
    EXPECT_EQ(none.to_json(), (nlohmann::json{{"mean", 0}, {"p50", 0}, {"p99", 0}, {"max", 0}}));

    FrameStats one;
    one.add(4.25);
    EXPECT_DOUBLE_EQ(one.percentile(0.5), 4.25); // a lone sample is reported as it was
    EXPECT_DOUBLE_EQ(one.percentile(0.99), 4.25);

    FrameStats extremes; // outside the bins: percentiles keep to the samples seen
    extremes.add(0.0);
    extremes.add(1e7);
    EXPECT_DOUBLE_EQ(extremes.percentile(0.0), 0.0);
    EXPECT_DOUBLE_EQ(extremes.percentile(1.0), 1e7);
    EXPECT_DOUBLE_EQ(extremes.max(), 1e7);
}

TEST(ReportLog, KeepsTheStartAndTheEndAndCountsTheRest)
{
    struct Case
    {
        int lines;
        // With a limit of 4 the log keeps two lines from the start and two from the end. Five
        // lines therefore still give 5 entries: 2, one note for the single line left out, and 2.
        size_t expected_entries;
        const char* middle; // the entry after the head, or null when nothing was left out
    };
    const Case cases[] = {{3, 3, nullptr},
                          {4, 4, nullptr},
                          {5, 5, "1 log lines left out here"},
                          {1000, 5, "996 log lines left out here"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lines);
        ReportLog log(4);
        for (int i = 0; i < c.lines; ++i)
            log.add(static_cast<unsigned long long>(i), "line " + std::to_string(i));
        nlohmann::json j = log.to_json("/data/getaway.log");
        ASSERT_EQ(j.size(), c.expected_entries);
        EXPECT_EQ(j[0]["text"], "line 0");
        EXPECT_EQ(j[1]["text"], "line 1");
        EXPECT_EQ(j.back()["text"], "line " + std::to_string(c.lines - 1));
        if (c.middle)
        {
            // rfind with position 0 matches only at the start of the text, so a count such as 1996
            // could not pass for 996.
            EXPECT_EQ(j[2]["text"].get<std::string>().rfind(c.middle, 0), 0u) << j[2]["text"];
            EXPECT_NE(j[2]["text"].get<std::string>().find("/data/getaway.log"), std::string::npos);
            EXPECT_EQ(j[2]["frame"], 2); // the frame of the first line left out
            EXPECT_EQ(j[3]["text"], "line " + std::to_string(c.lines - 2));
        }
    }
}

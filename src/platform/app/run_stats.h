// What a run keeps for its report while it runs, in memory that does not grow with its length:
// frame-time statistics from a fixed histogram and a log trimmed to its start and its end.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace platform
{
// Mean and max are exact; percentiles come from log-spaced bins about 0.5% wide, so a reported
// percentile is within 0.5% of the true one; the lowest and the highest are exact.
class FrameStats
{
public:
    void add(double ms);
    long long count() const { return count_; }
    double mean() const { return count_ ? sum_ / static_cast<double>(count_) : 0.0; }
    double max() const { return max_; }
    // p in [0, 1]: the value at rank round(p * (count - 1)) of the sorted samples.
    double percentile(double p) const;
    // {mean, p50, p99, max}, all zero when nothing was added.
    nlohmann::json to_json() const;

private:
    static constexpr double min_ms = 1e-4; // below this a frame counts as this long
    static constexpr double max_ms = 1e5;  // above this a frame counts as this long
    static constexpr int bins_per_decade = 230;
    static constexpr int bin_count = 9 * bins_per_decade + 1;
    std::array<uint32_t, bin_count> bins_{};
    long long count_ = 0;
    double sum_ = 0, min_ = 0, max_ = 0;
};

// The report's copy of the log: the first and the last `keep / 2` lines, with one line in
// between saying how many were left out. The log file holds them all. The default keeps every
// line of any scripted or benchmark run (tools read the report's log whole); only a soak of many
// hours is trimmed, so its memory stays bounded (a few megabytes at most).
class ReportLog
{
public:
    static constexpr size_t default_keep = 20000;
    explicit ReportLog(size_t keep = default_keep)
        : keep_head_(keep / 2), keep_tail_(keep - keep / 2)
    {
    }
    void add(unsigned long long frame, std::string text);
    // `log_file` is named in the line that stands for the left-out lines.
    nlohmann::json to_json(const std::string& log_file) const;

private:
    struct Line
    {
        unsigned long long frame;
        std::string text;
    };
    size_t keep_head_, keep_tail_;
    std::vector<Line> head_;
    std::deque<Line> tail_;
    unsigned long long dropped_ = 0, first_dropped_frame_ = 0;
};
} // namespace platform

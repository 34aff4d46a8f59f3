/*
 * Condenses frame times and log lines as they arrive, so a long run needs no more memory than a
 * fixed histogram and two capped line lists. Adding does the sorting into bins or lists; the JSON
 * functions only read the result.
 */
#include "platform/app/run_stats.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace platform
{
namespace
{
constexpr double log_min_ms = -4.0; // log10 of FrameStats::min_ms
} // namespace

void FrameStats::add(double ms)
{
    double v = std::clamp(ms, min_ms, max_ms);
    // Rounds to the nearest bin on a log scale: 16.67 ms has log10 1.2219, and (1.2219 + 4) * 230
    // gives bin 1201, whose centre is about 16.66 ms.
    int bin = static_cast<int>(std::lround((std::log10(v) - log_min_ms) * bins_per_decade));
    ++bins_[static_cast<size_t>(std::clamp(bin, 0, bin_count - 1))];
    min_ = count_ ? std::min(min_, ms) : ms;
    max_ = count_ ? std::max(max_, ms) : ms;
    sum_ += ms;
    ++count_;
}

double FrameStats::percentile(double p) const
{
    if (count_ == 0)
        return 0.0;
    // A rank counted from 0: five samples at p 0.5 give rank 2, the third smallest, found in the
    // first bin where the running total exceeds 2.
    long long rank = std::llround(std::clamp(p, 0.0, 1.0) * static_cast<double>(count_ - 1));
    if (rank == 0)
        return min_;
    if (rank == count_ - 1)
        return max_;
    long long seen = 0;
    for (int b = 0; b < bin_count; ++b)
    {
        seen += bins_[static_cast<size_t>(b)];
        if (seen > rank)
        {
            double centre = std::pow(10.0, log_min_ms + static_cast<double>(b) / bins_per_decade);
            return std::clamp(centre, min_, max_);
        }
    }
    return max_;
}

nlohmann::json FrameStats::to_json() const
{
    return {{"mean", mean()}, {"p50", percentile(0.5)}, {"p99", percentile(0.99)}, {"max", max()}};
}

void ReportLog::add(unsigned long long frame, std::string text)
{
    if (head_.size() < keep_head_)
    {
        head_.push_back({frame, std::move(text)});
        return;
    }
    tail_.push_back({frame, std::move(text)});
    if (tail_.size() > keep_tail_)
    {
        if (dropped_++ == 0)
            first_dropped_frame_ = tail_.front().frame;
        tail_.pop_front();
    }
}

nlohmann::json ReportLog::to_json(const std::string& log_file) const
{
    nlohmann::json lines = nlohmann::json::array();
    auto put = [&](unsigned long long frame, const std::string& text) {
        lines.push_back({{"frame", frame}, {"text", text}});
    };
    for (const Line& l : head_)
        put(l.frame, l.text);
    if (dropped_)
        put(first_dropped_frame_,
            std::to_string(dropped_) + " log lines left out here; " + log_file + " holds them all");
    for (const Line& l : tail_)
        put(l.frame, l.text);
    return lines;
}
} // namespace platform

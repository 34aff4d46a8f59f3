// Analytics: level events (start, fail, complete with a level number) and custom events, kept
// for the report and sent to a sink: JSON lines in "analytics.jsonl" in the data folder, or a
// recorder in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class Services;

enum class LevelEvent
{
    Start = 0,
    Fail = 1,
    Complete = 2
};

struct AnalyticsEvent
{
    std::uint64_t frame = 0;
    bool custom = false;
    LevelEvent kind = LevelEvent::Start; // level events
    int level = 0;
    std::string text; // custom events
};

class AnalyticsSink
{
public:
    virtual ~AnalyticsSink() = default;
    virtual void send(const AnalyticsEvent& event) = 0;
};

// The default sink: one JSON line per event appended to "<data folder>/analytics.jsonl", and a
// log line. A disk fault is logged once, and again only after an append has worked.
class JsonLinesAnalytics final : public AnalyticsSink
{
public:
    explicit JsonLinesAnalytics(const Services& services) : services_(services) {}
    void send(const AnalyticsEvent& event) override;

private:
    const Services& services_; // whose data folder the file is in, as it is at each event
    bool failing_ = false;
};

class AnalyticsRecorder final : public AnalyticsSink
{
public:
    void send(const AnalyticsEvent& event) override { events.push_back(event); }
    std::vector<AnalyticsEvent> events;
};

// {frame, kind, level} or {frame, custom}: one event as the file and the report show it.
nlohmann::json to_json(const AnalyticsEvent& event);

class Analytics
{
public:
    // The default sink writes into the data folder of `services`.
    explicit Analytics(const Services& services) : services_(services) {}

    void level_event(LevelEvent kind, int level);
    void custom_event(std::string text);

    // Every event sent so far in this run, for the report.
    const std::vector<AnalyticsEvent>& events() const { return events_; }
    nlohmann::json events_json() const;
    void clear_events() { events_.clear(); }

    // Null puts the JSON-lines sink back.
    void set_sink(std::unique_ptr<AnalyticsSink> sink) { sink_ = std::move(sink); }

private:
    void send(AnalyticsEvent event);

    const Services& services_;
    std::unique_ptr<AnalyticsSink> sink_;
    std::vector<AnalyticsEvent> events_;
};

} // namespace platform

/*
 * Turns game events into records stamped with the current frame, hands each one to a single sink
 * and keeps a copy in memory. Both public event calls fill an AnalyticsEvent and go through
 * Analytics::send, which makes the JSON-lines sink on first use when none is set. That sink and
 * events_json share to_json, so a line in the file and an entry in the report have the same shape.
 */
#include "platform/data/analytics.h"

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/data/data_folder.h"
#include "platform/data/file_system.h"

#include <nlohmann/json.hpp>

namespace platform
{
namespace
{
const char* kind_name(LevelEvent kind)
{
    switch (kind)
    {
    case LevelEvent::Start:
        return "start";
    case LevelEvent::Fail:
        return "fail";
    case LevelEvent::Complete:
        return "complete";
    }
    return "?";
}
} // namespace

nlohmann::json to_json(const AnalyticsEvent& event)
{
    if (event.custom)
        return {{"frame", event.frame}, {"custom", event.text}};
    return {{"frame", event.frame}, {"kind", static_cast<int>(event.kind)}, {"level", event.level}};
}

void JsonLinesAnalytics::send(const AnalyticsEvent& event)
{
    // An indent of -1 keeps the event on one line, and the replace handler swaps invalid UTF-8 in
    // a custom text for a substitute character where dump would otherwise throw.
    const std::string line =
        to_json(event).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    log_info(event.custom ? "analytics: custom event " + line
                          : "analytics: level " + std::string(kind_name(event.kind)) + " " + line);
    const std::string& folder = services_.data_folder();
    const std::string path = folder + "/analytics.jsonl";
    int error = make_dirs(folder);
    if (error == 0)
        error = file_system().append(path, line + "\n");
    // failing_ still holds the previous outcome here: of fail, fail, success, fail, the first and
    // the last are logged.
    if (error != 0 && !failing_)
        log_warning("analytics: cannot append to " + path + ": " + error_text(error) +
                    "; the next failures are not logged until an append works");
    failing_ = error != 0;
}

void Analytics::level_event(LevelEvent kind, int level)
{
    AnalyticsEvent event;
    event.kind = kind;
    event.level = level;
    send(std::move(event));
}

void Analytics::custom_event(std::string text)
{
    AnalyticsEvent event;
    event.custom = true;
    event.text = std::move(text);
    send(std::move(event));
}

void Analytics::send(AnalyticsEvent event)
{
    event.frame = services_frame();
    if (!sink_)
        sink_ = std::make_unique<JsonLinesAnalytics>(services_);
    // The sink must see the event before the next line moves it away.
    sink_->send(event);
    events_.push_back(std::move(event));
}

Analytics& Services::analytics()
{
    if (!analytics_)
        analytics_ = std::make_shared<Analytics>(*this);
    return *analytics_;
}

nlohmann::json Analytics::events_json() const
{
    nlohmann::json out = nlohmann::json::array();
    for (const AnalyticsEvent& event : events_)
        out.push_back(to_json(event));
    return out;
}
} // namespace platform

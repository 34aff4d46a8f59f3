// The run report (--report FILE): one JSON object written at exit. Engine rooms and game systems
// add their own keys through sections; a key whose part is not built is simply absent.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace platform
{
class World;

using ReportSection = std::function<void(World& world, nlohmann::json& report)>;
// Sections run in the order they were added, after the runner's own keys.
void add_report_section(std::string name, ReportSection section);
void fill_report_sections(World& world, nlohmann::json& report);
} // namespace platform

/*
 * Keeps a process-wide list of named report writers and runs them in order on one JSON object.
 */
#include "platform/app/report.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace platform
{
namespace
{
// A function-local static is built on first use, so sections can be added during static
// initialization.
std::vector<std::pair<std::string, ReportSection>>& sections()
{
    static std::vector<std::pair<std::string, ReportSection>> s;
    return s;
}
} // namespace

void add_report_section(std::string name, ReportSection section)
{
    // A repeated name replaces its section in place.
    for (auto& [n, s] : sections())
        if (n == name)
        {
            s = std::move(section);
            return;
        }
    sections().emplace_back(std::move(name), std::move(section));
}

void fill_report_sections(World& world, nlohmann::json& report)
{
    for (auto& [n, s] : sections())
        s(world, report);
}
} // namespace platform

#include "flow/flow_report.h"

#include "flow/game_manager.h"
#include "flow/save_system.h"
#include "platform/app/report.h"
#include "platform/data/analytics.h"
#include "platform/data/haptics.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace game
{
namespace
{
struct Records
{
    nlohmann::json states = nlohmann::json::array();
    std::optional<RunFigures> last_run;
    std::optional<int> waves; // absent while no spawner has run
};

Records& records()
{
    static Records r;
    return r;
}

nlohmann::json to_json(const RunFigures& run)
{
    nlohmann::json j = {
        {"kills", run.kills}, {"coins", run.coins}, {"timerSeconds", run.timerSeconds}};
    if (records().waves)
        j["waves"] = *records().waves;
    return j;
}

const bool g_sections = [] {
    platform::add_report_section("gameStates", [](platform::World&, nlohmann::json& report) {
        report["gameStates"] = game_states_json();
    });
    platform::add_report_section(
        "run", [](platform::World&, nlohmann::json& report) { report["run"] = run_json(); });
    platform::add_report_section("analytics", [](platform::World&, nlohmann::json& report) {
        report["analytics"] = platform::analytics().events_json();
    });
    platform::add_report_section("haptics", [](platform::World&, nlohmann::json& report) {
        report["haptics"] = platform::haptics().report_json();
    });
    platform::add_report_section("save", [](platform::World&, nlohmann::json& report) {
        std::optional<DataHolder> save = SaveSystem::peek(SaveSystem::gm_path());
        report["save"] = save ? save->to_json() : nlohmann::json(nullptr);
    });
    return true;
}();
} // namespace

void record_game_state(std::uint64_t frame, const std::string& state)
{
    records().states.push_back({{"frame", frame}, {"state", state}});
}

void record_run(const RunFigures& run)
{
    records().last_run = run;
}

void record_waves(int waves)
{
    records().waves = waves;
}

void clear_flow_records()
{
    records() = Records{};
}

nlohmann::json game_states_json()
{
    return records().states;
}

nlohmann::json run_json()
{
    GameManager* gm = GameManager::instance.get();
    if (gm && gm->currentScene == 2)
        return to_json(gm->run_figures());
    return records().last_run ? to_json(*records().last_run) : nlohmann::json(nullptr);
}
} // namespace game

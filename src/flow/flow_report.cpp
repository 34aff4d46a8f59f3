/*
 * Collects what happened in the flow in one process-wide object that outlives the scenes, and
 * turns it into JSON for the run report. The game controller hands in state changes and run
 * figures, while the wave spawner and the experience bar hand in their latest number. The
 * installed sections read these back through the same functions that other code can call. The
 * player's health is looked up here at the moment of recording, whatever the caller's figures
 * hold.
 */
#include "flow/flow_report.h"

#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "damage/health_handler.h"
#include "flow/game_manager.h"
#include "flow/save_system.h"
#include "platform/app/report.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/analytics.h"
#include "platform/data/haptics.h"
#include "player/player_weapon_controller.h"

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
    std::optional<int> waves;    // absent while no spawner has run
    std::optional<int> xp_level; // absent while no experience bar has run
    nlohmann::json runs = nlohmann::json::array();
};

// A function's static is built on first use, so recording works whatever the order in which other
// statics are set up.
Records& records()
{
    static Records r;
    return r;
}

// The destroyed car is removed with its health, so a missing car reads as 0.
float live_player_health()
{
    PlayerWeaponController* car = PlayerWeaponController::instance.get();
    DestructionModuleHandler* module =
        car ? car->get_component<DestructionModuleHandler>() : nullptr;
    if (!module || !module->moduleHealthHandler || !module->moduleHealthHandler->healthHandler)
        return 0;
    return module->moduleHealthHandler->healthHandler->currentHealth;
}

nlohmann::json to_json(const RunFigures& run)
{
    nlohmann::json j = {{"kills", run.kills},
                        {"coins", run.coins},
                        {"timerSeconds", run.timerSeconds},
                        {"playerHealth", run.playerHealth}};
    // Waves and level come from the shared records, not from `run`, so they are the latest ones
    // reported when the JSON is made. An entry of `runs` keeps the values from its run's end.
    if (records().waves)
        j["waves"] = *records().waves;
    if (records().xp_level)
        j["xpLevel"] = *records().xp_level;
    return j;
}

} // namespace

void install_flow_report()
{
    // These functions run when the report is made, so installing them before any scene exists is
    // fine.
    platform::add_report_section("gameStates", [](platform::World&, nlohmann::json& report) {
        report["gameStates"] = game_states_json();
    });
    platform::add_report_section(
        "run", [](platform::World&, nlohmann::json& report) { report["run"] = run_json(); });
    platform::add_report_section(
        "runs", [](platform::World&, nlohmann::json& report) { report["runs"] = runs_json(); });
    platform::add_report_section("analytics", [](platform::World& w, nlohmann::json& report) {
        report["analytics"] = w.services().analytics().events_json();
    });
    platform::add_report_section("haptics", [](platform::World& w, nlohmann::json& report) {
        report["haptics"] = w.services().haptics().report_json();
    });
    platform::add_report_section("save", [](platform::World& w, nlohmann::json& report) {
        std::optional<DataHolder> save = SaveSystem::peek(SaveSystem::gm_path(w.services()));
        report["save"] = save ? save->to_json() : nlohmann::json(nullptr);
    });
}

void record_game_state(std::uint64_t frame, const std::string& state)
{
    records().states.push_back({{"frame", frame}, {"state", state}});
}

void record_run(const RunFigures& run)
{
    // Replaces the figures of the scene that closed before. If the car is already gone by now, its
    // health is recorded as 0.
    records().last_run = run;
    records().last_run->playerHealth = live_player_health();
}

void record_run_end(const RunEnd& run)
{
    RunFigures figures = run.figures;
    figures.playerHealth = live_player_health();
    nlohmann::json j = to_json(figures);
    j["weapon"] = weapon_name(run.weapon);
    j["flPower"] = fl_power_name(run.flPower);
    j["seed"] = run.seed;
    j["endFrame"] = run.endFrame;
    j["result"] = run.result;
    records().runs.push_back(std::move(j));
}

std::string weapon_name(int weapon)
{
    static const char* const names[] = {"Pistol", "MachineGun", "FlameThrower", "IceBeam"};
    // The bound must change together with the list of names. 1 gives "MachineGun"; 4 gives "weapon
    // 4" and -1 gives "weapon -1", so an unknown number still shows in the report.
    return weapon >= 0 && weapon < 4 ? names[weapon] : "weapon " + std::to_string(weapon);
}

std::string fl_power_name(int fl_power)
{
    static const char* const names[] = {"Dodge", "FLBomb", "Bash"};
    return fl_power >= 0 && fl_power < 3 ? names[fl_power] : "FL power " + std::to_string(fl_power);
}

nlohmann::json runs_json()
{
    return records().runs;
}

void record_waves(int waves)
{
    records().waves = waves;
}

void record_xp_level(int level)
{
    records().xp_level = level;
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
    // A controller may exist in other scenes too, so the scene number decides; 2 is kRunScene in
    // game_manager.cpp. Outside a run the figures stored by record_run() are used.
    if (gm && gm->currentScene == 2)
    {
        RunFigures run = gm->run_figures();
        run.playerHealth = live_player_health();
        return to_json(run);
    }
    return records().last_run ? to_json(*records().last_run) : nlohmann::json(nullptr);
}
} // namespace game

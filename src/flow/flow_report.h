// What the game flow adds to the run report: the game state changes, the last run scene's figures,
// the analytics events and haptic pulses sent, and the save file at exit.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace game
{
struct RunFigures
{
    int kills = 0;
    int coins = 0;
    float timerSeconds = 0;
    float playerHealth = 0; // the player's car's health; 0 once the car is destroyed
};

// Adds the game's sections to the run report (called by register_flow_types()).
void install_flow_report();

// Called by the game controller on every state change and when a run scene closes.
void record_game_state(std::uint64_t frame, const std::string& state);
void record_run(const RunFigures& run);
// Called by the game controller when a run ends (its car destroyed, or the level complete).
struct RunEnd
{
    RunFigures figures;
    int weapon = 0;    // weapon number the run was played with
    int flPower = 0;   // FL power number
    uint64_t seed = 0; // the process's random seed
    uint64_t endFrame = 0;
    std::string result; // the game state that ended it
};
void record_run_end(const RunEnd& run);
// Called by the wave spawner with the number of waves it has built in this run scene.
void record_waves(int waves);
// Called by the experience bar with the level it shows (the first level is 1).
void record_xp_level(int level);
// The report's name of a weapon number and of an FL power number.
std::string weapon_name(int weapon);
std::string fl_power_name(int fl_power);
// Forgets what was recorded (tests run several flows in one process).
void clear_flow_records();

nlohmann::json game_states_json();
// One entry per run that ended: its figures, weapon and FL power by name, seed, frame, result.
nlohmann::json runs_json();
// The run scene open now, else the last one that closed; null before any run scene.
nlohmann::json run_json();
} // namespace game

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

// Called by the game controller on every state change and when a run scene closes.
void record_game_state(std::uint64_t frame, const std::string& state);
void record_run(const RunFigures& run);
// Called by the wave spawner with the number of waves it has built in this run scene.
void record_waves(int waves);
// Forgets what was recorded (tests run several flows in one process).
void clear_flow_records();

nlohmann::json game_states_json();
// The run scene open now, else the last one that closed; null before any run scene.
nlohmann::json run_json();
} // namespace game

// GameManager: the flow of a run in every scene: the game state, kills and coins, the end-of-run
// screen with its counted-up figures and unlock bar, the unlock sequence, scene changes, and the
// sound and vibration switches. The save record is its unlock progress.
#pragma once

#include "flow/flow_report.h"
#include "flow/save_system.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <functional>
#include <vector>

namespace platform
{
class Text;
class Image;
class SettingsStore;
} // namespace platform

namespace game
{
class Timer;

class GameManager final : public platform::Component, public SaveSource
{
public:
    GW_ENUM(GameState, HomeScreen, Running, LevelComplete, GameOver);
    GW_ENUM(UnlockableTypes, weapons, FLPower);

    struct UnlockData
    {
        using gw_record_tag = void;
        UnlockableTypes unlockableType = UnlockableTypes::weapons;
        int targetKillCount = 0;
    };

    static inline platform::Ref<GameManager> instance;
    int currentScene = 0;
    GameState gameState = GameState::HomeScreen;
    int coinCount = 0;
    int updatePlayerRank = 0;
    platform::Ref<platform::Text> inGameKillCount;
    platform::Ref<Timer> gameTimer;
    platform::Ref<platform::Text> killCountText;
    platform::Ref<platform::Text> currentTimeText;
    platform::Ref<platform::Text> bestTImeText;
    platform::Ref<platform::Object> NewRecordTextObj;
    std::vector<UnlockData> unlockSequenceDatas;
    std::vector<int> weaponUnlockData;  // by weapon number: 1 unlocked
    std::vector<int> flPowerUnlockData; // by FL power number: 1 unlocked
    std::vector<platform::Ref<platform::Object>> weaponUnlocakbleItems;
    std::vector<platform::Ref<platform::Object>> flPowerUnlockableItems;
    platform::Ref<platform::Image> unlockSlider; // its parent is the bar's group
    platform::Ref<platform::Text> sliderKillCountText;
    platform::Ref<platform::Object> rewardParent;
    std::vector<platform::Ref<platform::Object>> weaponUnlockTexts;
    std::vector<platform::Ref<platform::Object>> flPowerUnlockTexts;
    int rewardUnlockNumber = 0;  // index of the next unlock in unlockSequenceDatas
    int weaponUnlockNumber = 1;  // the weapon number the next weapon unlock gives
    int flPowerUnlockNumber = 1; // the FL power number the next FL power unlock gives
    platform::Ref<platform::Object> NextButtonLC;
    std::vector<int> weaponUnlockIndicationData;  // by weapon number: 1 while new
    std::vector<int> flPowerUnlockIndicationData; // by FL power number: 1 while new
    int enemyKillCount = 0;

    void AddCoin(int count);
    void RegisterKill();
    void GameOver();
    void LevelComplete();
    void StartTheGame();
    void Restart();
    void LoadRunScene();
    void StartTheHiestFlow();
    void ToggleSound();
    void ToggleVibration();
    void SaveData();
    platform::RoutineHandle RestartAfterTransition(int sceneIndex);
    platform::RoutineHandle SetTimerAndEnemyKillCount(int killcount, float currentTimer);
    platform::RoutineHandle MoveUnlockUISlider(int increaseValue);
    void SetUnlockUIAtStart();
    void LoadData();

    DataHolder save_record() const override { return DataHolder(*this); }
    // A record keeps the limits of the controller's own fields, its unlock numbers stay within
    // the lists they index, and its lists hold only 0 and 1.
    bool accepts(const DataHolder& record, std::string& problem) const override;
    // Kills, coins earned and run time of this scene so far, for the report.
    RunFigures run_figures() const;

private:
    void awake() override;
    void start() override;
    void on_destroy() override;

    platform::SettingsStore& store() const; // the run's settings

    void set_state(GameState state);
    platform::Routine restart_after_transition(int scene_index);
    platform::Routine set_timer_and_kill_count(int kill_count, float run_seconds);
    platform::Routine move_unlock_slider(int increase);
    // Counts a figure from `from` to `to` in 0.4 s of game time, held until just over 1 s.
    platform::Routine count_up(float from, float to, std::function<void(float)> show);
    void show_bar(int count, int target);
    void grant_unlock(const UnlockData& unlock);
    void show_entry(std::vector<platform::Ref<platform::Object>>& list, int index,
                    const char* field);

    int run_start_coins_ = 0;
    int run_weapon_ = 0;
    int run_fl_power_ = 0;
};
} // namespace game

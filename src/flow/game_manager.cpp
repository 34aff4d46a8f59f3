// Index: [SECTION] Registration, [SECTION] Start-up, [SECTION] Kills and coins,
// [SECTION] End of the run, [SECTION] Unlock progress, [SECTION] Scenes and switches
#include "flow/game_manager.h"

#include "enemies/parallax_handler.h"
#include "flow/flow_report.h"
#include "flow/sound_manager.h"
#include "flow/timer.h"
#include "flow/ui_manager.h"
#include "meta/main_menu_heist_manager.h"
#include "platform/anim/animation.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/analytics.h"
#include "platform/data/haptics.h"
#include "platform/data/settings_store.h"
#include "platform/ui/graphic.h"

#include <algorithm>
#include <limits>

namespace game
{
// [SECTION] Registration
GW_RECORD(GameManager::UnlockData)
{
    GW_FIELD(unlockableType);
    GW_FIELD(targetKillCount).min(0.0f);
}

// DataHolder copies its seven fields to and from this component by registered name, so the four
// unlock lists and three unlock numbers must keep the names DataHolder uses.
GW_COMPONENT(GameManager)
{
    GW_FIELD(currentScene);
    GW_FIELD(gameState);
    GW_FIELD(coinCount);
    GW_FIELD(updatePlayerRank);
    GW_FIELD(inGameKillCount);
    GW_FIELD(gameTimer);
    GW_FIELD(killCountText);
    GW_FIELD(currentTimeText);
    GW_FIELD(bestTImeText);
    GW_FIELD(NewRecordTextObj);
    GW_FIELD(unlockSequenceDatas);
    GW_FIELD(weaponUnlockData);
    GW_FIELD(flPowerUnlockData);
    GW_FIELD(weaponUnlocakbleItems);
    GW_FIELD(flPowerUnlockableItems);
    GW_FIELD(unlockSlider);
    GW_FIELD(sliderKillCountText);
    GW_FIELD(rewardParent);
    GW_FIELD(weaponUnlockTexts);
    GW_FIELD(flPowerUnlockTexts);
    // accepts() reads these three minimums back from the registry; without them a saved -1 would
    // pass its check against the list's end.
    GW_FIELD(rewardUnlockNumber).min(0.0f);
    GW_FIELD(weaponUnlockNumber).min(0.0f);
    GW_FIELD(flPowerUnlockNumber).min(0.0f);
    GW_FIELD(NextButtonLC);
    GW_FIELD(weaponUnlockIndicationData);
    GW_FIELD(flPowerUnlockIndicationData);
    GW_FIELD(enemyKillCount);
    GW_OP(AddCoin);
    GW_OP(RegisterKill);
    GW_OP(GameOver);
    GW_OP(LevelComplete);
    GW_OP(StartTheGame);
    GW_OP(Restart);
    GW_OP(LoadRunScene);
    GW_OP(StartTheHiestFlow);
    GW_OP(ToggleSound);
    GW_OP(ToggleVibration);
    GW_OP(SaveData);
    GW_OP(RestartAfterTransition);
    GW_OP(SetTimerAndEnemyKillCount);
    GW_OP(MoveUnlockUISlider);
    GW_OP(SetUnlockUIAtStart);
    GW_OP(LoadData);
}

namespace
{
constexpr int kRunScene = 2;
constexpr int kMainMenuScene = 1;
constexpr int kTargetFrameRate = 120;
constexpr int kLastGrantableUnlock = 5; // entries 0..5 of the sequence can be granted
constexpr float kCountUpSeconds = 0.4f;
constexpr float kCountUpHoldSeconds = 1.0f;
constexpr float kFiguresFirstWait = 0.2f;  // scaled
constexpr float kKillsWait = 0.2f;         // real
constexpr float kUnlockBarWait = 1.2f;     // scaled
constexpr float kTransitionSeconds = 0.5f; // scaled, after "Out" starts

void set_text(const platform::Ref<platform::Text>& label, std::string text)
{
    if (label)
        label->text = std::move(text);
}

void set_shown(const platform::Ref<platform::Object>& o, bool shown)
{
    if (o)
        o->set_active(shown);
}

std::string bar_figure(int count, int target)
{
    return platform::format_int(count) + "/" + platform::format_int(target);
}

// Writes the default only when the key is missing, so a stored choice survives.
void ensure_int(platform::SettingsStore& store, const char* key, int value)
{
    if (!store.has_key(key))
        store.set_int(key, value);
}

// Counters stop at the top of their range rather than wrap.
int add_capped(int a, int b)
{
    int sum = 0;
    // Two ints overflow only in the direction of their common sign, so the sign of b picks the
    // limit: 2147483647 + 1 stays 2147483647.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return sum;
}
} // namespace

// [SECTION] Start-up
platform::SettingsStore& GameManager::store() const
{
    return world().services().settings();
}

// The numbers are set before LoadData() so that a saved record can replace them. Starting at 1
// passes over entry 0 of each list: in a fresh game the first weapon that grant_unlock() gives is
// number 1.
void GameManager::awake()
{
    instance = this;
    weaponUnlockNumber = 1;
    flPowerUnlockNumber = 1;
    LoadData();
}

void GameManager::LoadData()
{
    std::optional<DataHolder> record = SaveSystem::LoadGMData(world().services(), *this);
    if (!record)
        return;
    record->copy_to(*this);
}

// Checks a record without changing the component and puts the first fault found in `problem`. The
// numbers are measured against this component's lists, not the record's own. `problem` must be
// empty on entry, because the number check takes any text in it as a failure.
bool GameManager::accepts(const DataHolder& record, std::string& problem) const
{
    const platform::TypeInfo& info = type();
    auto number = [&](const char* field, int value, std::size_t list_size, const char* list) {
        const platform::FieldInfo* f = info.field(field);
        const auto x = static_cast<float>(value);
        // With 3 entries in the list, 0 to 3 pass and 4 is refused.
        if (f && ((f->has_min && x < f->min) || (f->has_max && x > f->max)))
            problem = std::string(field) + " " + std::to_string(value) + " is out of range";
        // One past the end is where the sequence stands once everything is unlocked.
        else if (value > static_cast<long long>(list_size))
            problem = std::string(field) + " " + std::to_string(value) + " is beyond the " +
                      std::to_string(list_size) + " entries of " + list;
        return problem.empty();
    };
    if (!number("rewardUnlockNumber", record.rewardUnlockNumber, unlockSequenceDatas.size(),
                "unlockSequenceDatas") ||
        !number("weaponUnlockNumber", record.weaponUnlockNumber, weaponUnlockData.size(),
                "weaponUnlockData") ||
        !number("flPowerUnlockNumber", record.flPowerUnlockNumber, flPowerUnlockData.size(),
                "flPowerUnlockData"))
        return false;
    // Every list of the record holds flags.
    for (const platform::FieldInfo& f : DataHolder::record().fields)
    {
        if (!f.type->count)
            continue;
        // The cast relies on every list of DataHolder being a std::vector<int>. The const_cast
        // only suits address(); the list is read, not written.
        const auto& list =
            *static_cast<const std::vector<int>*>(f.address(const_cast<DataHolder*>(&record)));
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] != 0 && list[i] != 1)
            {
                problem = f.name + "[" + std::to_string(i) + "] is " + std::to_string(list[i]) +
                          ", not 0 or 1";
                return false;
            }
    }
    return true;
}

void GameManager::start()
{
    world().time().set_target_frame_rate(kTargetFrameRate);
    // Set ahead of set_state(), which reads it to tell whether a state belongs to a run.
    currentScene = world().active_scene();
    set_state(GameState::Running);

    ensure_int(store(), "coinCount", 0);
    coinCount = store().get_int("coinCount");
    AddCoin(0);
    // run_figures() subtracts this: a run begun with 120 coins and now at 150 reports 30.
    run_start_coins_ = coinCount;
    // The choice this run plays with: an unlock at its end may store a new one.
    run_weapon_ = store().has_key("WeaponIndex") ? store().get_int("WeaponIndex") : 0;
    run_fl_power_ = store().has_key("FLPower") ? store().get_int("FLPower") : 0;

    ensure_int(store(), "volume", 1);
    ensure_int(store(), "vibration", 1);
    ensure_int(store(), "loopCount", 1);
    world().services().haptics().set_enabled(store().get_int("vibration") != 0);

    SetUnlockUIAtStart();
    if (currentScene == kRunScene)
        world().services().analytics().level_event(platform::LevelEvent::Start,
                                                   store().get_int("loopCount"));
}

// Runs whether or not the run ended, so one left half-way still has figures in the report.
void GameManager::on_destroy()
{
    if (currentScene == kRunScene)
        record_run(run_figures());
}

RunFigures GameManager::run_figures() const
{
    RunFigures run;
    run.kills = enemyKillCount;
    run.coins = coinCount - run_start_coins_;
    run.timerSeconds = gameTimer ? gameTimer->elapsedTime : 0;
    return run;
}

// Each call is recorded with its frame, but only GameOver or LevelComplete in the run scene adds
// an ended run. Its figures are taken now, with the weapon and FL power remembered by start(), so
// an unlock granted afterwards does not alter them.
void GameManager::set_state(GameState state)
{
    gameState = state;
    const std::string name = platform::enum_info<GameState>().name_of(static_cast<int>(state));
    record_game_state(world().time().frame(), name);
    if (currentScene == kRunScene &&
        (state == GameState::GameOver || state == GameState::LevelComplete))
        record_run_end({run_figures(), run_weapon_, run_fl_power_, world().random().seed(),
                        world().time().frame(), name});
}

// Shows the progress towards the next unlock without moving it. The check on the sequence's end
// must come first, since rewardUnlockNumber may equal the list's size and would then index past
// it.
void GameManager::SetUnlockUIAtStart()
{
    ensure_int(store(), "sliderPercentCounter", 0);
    if (rewardUnlockNumber >= static_cast<int>(unlockSequenceDatas.size()))
    {
        set_shown(rewardParent, false); // everything is unlocked
        return;
    }
    const UnlockData& next = unlockSequenceDatas[static_cast<size_t>(rewardUnlockNumber)];
    show_bar(store().get_int("sliderPercentCounter"), next.targetKillCount);
    if (next.unlockableType == UnlockableTypes::FLPower)
        show_entry(flPowerUnlockableItems, flPowerUnlockNumber, "flPowerUnlockableItems");
    else
        show_entry(weaponUnlocakbleItems, weaponUnlockNumber, "weaponUnlocakbleItems");
}

// The division is done in floats: 15 kills of 60 fill 0.25, where ints would give 0.
void GameManager::show_bar(int count, int target)
{
    // A target of 0 (a first run without a kill) shows a full bar: the unlock is granted.
    if (unlockSlider)
        unlockSlider->set_fill_amount(
            target > 0 ? static_cast<float>(count) / static_cast<float>(target) : 1.0f);
    set_text(sliderKillCountText, bar_figure(count, target));
}

void GameManager::show_entry(std::vector<platform::Ref<platform::Object>>& list, int index,
                             const char* field)
{
    // Scenes without an end-of-run screen (the main menu) leave these lists empty.
    if (list.empty())
        return;
    if (index < 0 || index >= static_cast<int>(list.size()))
    {
        platform::report_fault(*this, field, "no entry " + std::to_string(index));
        return;
    }
    set_shown(list[static_cast<size_t>(index)], true);
}

// [SECTION] Kills and coins
void GameManager::AddCoin(int count)
{
    coinCount = add_capped(coinCount, count);
    // Stored on each change, so the total does not wait for the end of the run.
    store().set_int("coinCount", coinCount);
    if (UIManager::instance)
        set_text(UIManager::instance->coinText, platform::format_int(coinCount));
}

void GameManager::RegisterKill()
{
    ++enemyKillCount;
    set_text(inGameKillCount, platform::format_int(enemyKillCount));
}

// [SECTION] End of the run
void GameManager::GameOver()
{
    // A second end is ignored, as when DebugRunEnder's key is pressed on the end screen; otherwise
    // the kills would go into the unlock bar twice.
    if (gameState != GameState::Running)
        return;
    if (ParallaxHandler::instance)
        ParallaxHandler::instance->decreaseSpeed = true;
    set_state(GameState::GameOver);
    platform::log_info("Gameover....");
    if (gameTimer)
        gameTimer->StopTimer();
    if (UIManager::instance)
        set_shown(UIManager::instance->gameOverPanel, true);
    platform::log_info(platform::format_int(enemyKillCount) + " Kill count at Game Over");
    SetTimerAndEnemyKillCount(enemyKillCount, gameTimer ? gameTimer->elapsedTime : 0.0f);
    MoveUnlockUISlider(enemyKillCount);
    // The event carries this run's number, then the next one is stored: run 3 sends 3 and leaves
    // 4.
    const int level = store().get_int("loopCount");
    world().services().analytics().level_event(platform::LevelEvent::Complete, level);
    store().set_int("loopCount", add_capped(level, 1));
}

void GameManager::LevelComplete()
{
    if (gameState != GameState::Running)
        return;
    set_state(GameState::LevelComplete);
    platform::log_info("Level Complete....");
    if (UIManager::instance)
        set_shown(UIManager::instance->levelCompletePanel, true);
    if (SoundManager::instance)
        SoundManager::instance->PlayLevelCompleteSound();
}

// Calls `show` first with `from`, then once a frame: the value reaches `to` after 0.4 s and is
// held until the timer passes 1.0 s. From 0 to 50, it shows 25 at 0.2 s. One very long frame can
// end the loop before `to` is shown, so callers write the final figure themselves.
platform::Routine GameManager::count_up(float from, float to, std::function<void(float)> show)
{
    float timer = 0;
    do
    {
        show(from + (to - from) * platform::clamp01(timer / kCountUpSeconds));
        co_await platform::next_frame();
        timer += world().time().delta_time();
    } while (timer <= kCountUpHoldSeconds);
}

platform::RoutineHandle GameManager::SetTimerAndEnemyKillCount(int killcount, float currentTimer)
{
    return start_routine(set_timer_and_kill_count(killcount, currentTimer));
}

// Fills in the end screen, first the time and then the kills. The best time is read and stored
// before the first wait, so a record is kept even if the scene closes during the count-up.
platform::Routine GameManager::set_timer_and_kill_count(int kill_count, float run_seconds)
{
    set_text(killCountText, "0");
    const float best = store().get_float("BestTime");
    set_text(bestTImeText, platform::format_minutes_seconds(best));
    world().services().analytics().custom_event(
        "Run_Time - " + platform::format_int(static_cast<int>(run_seconds / 60)) + " min");
    if (!store().has_key("BestTime"))
        store().set_float("BestTime", 0.0f);
    // `best` was read before being overwritten; equalling it is not a record.
    const bool record = run_seconds > best;
    if (record)
        store().set_float("BestTime", run_seconds);

    co_await platform::wait_seconds(kFiguresFirstWait);
    co_await start_routine(count_up(0, run_seconds, [this, record](float v) {
        std::string shown = platform::format_minutes_seconds(v);
        if (record)
        {
            set_shown(NewRecordTextObj, true);
            set_text(bestTImeText, shown);
        }
        set_text(currentTimeText, std::move(shown));
    }));
    set_text(currentTimeText, platform::format_minutes_seconds(run_seconds));

    co_await platform::wait_real_seconds(kKillsWait);
    co_await start_routine(count_up(0, static_cast<float>(kill_count), [this](float v) {
        set_text(killCountText, platform::format_int(static_cast<int>(v)));
    }));
    set_text(killCountText, platform::format_int(kill_count));
}

// [SECTION] Unlock progress
platform::RoutineHandle GameManager::MoveUnlockUISlider(int increaseValue)
{
    return start_routine(move_unlock_slider(increaseValue));
}

// Marks the entry that the matching number points at as unlocked and as new, and stores it as the
// chosen weapon or FL power. Only then are that number and the place in the sequence raised. The
// save comes last so that it holds the raised numbers.
void GameManager::grant_unlock(const UnlockData& unlock)
{
    auto mark = [this](std::vector<int>& list, int index, const char* field) {
        // The sequence can ask for more unlocks than a list has entries; that is reported instead
        // of written past the end.
        if (index >= 0 && index < static_cast<int>(list.size()))
            list[static_cast<size_t>(index)] = 1;
        else
            platform::report_fault(*this, field, "no entry " + std::to_string(index));
    };
    if (unlock.unlockableType == UnlockableTypes::FLPower)
    {
        store().set_int("FLPower", flPowerUnlockNumber);
        mark(flPowerUnlockData, flPowerUnlockNumber, "flPowerUnlockData");
        mark(flPowerUnlockIndicationData, flPowerUnlockNumber, "flPowerUnlockIndicationData");
        ++flPowerUnlockNumber;
    }
    else
    {
        store().set_int("WeaponIndex", weaponUnlockNumber);
        mark(weaponUnlockData, weaponUnlockNumber, "weaponUnlockData");
        mark(weaponUnlockIndicationData, weaponUnlockNumber, "weaponUnlockIndicationData");
        ++weaponUnlockNumber;
    }
    ++rewardUnlockNumber;
    SaveSystem::SaveGMData(world().services(), *this);
}

// Works out and stores the whole result first, then plays it, so leaving the scene during the
// animation loses no progress. With 10 carried over, 25 kills and a target of 30, the sum is 35:
// the unlock is granted, 5 is stored for the next bar, and this bar runs from 10 to 30.
platform::Routine GameManager::move_unlock_slider(int increase)
{
    const int sequence_length = static_cast<int>(unlockSequenceDatas.size());
    if (rewardUnlockNumber >= sequence_length)
    {
        set_shown(NextButtonLC, true);
        set_shown(rewardParent, false);
        co_return;
    }
    set_shown(rewardParent, true);
    set_shown(NextButtonLC, false);

    const int start = store().get_int("sliderPercentCounter");
    int target = add_capped(start, increase);
    store().set_int("sliderPercentCounter", target);
    // The very first unlock comes at the end of the first run, whatever its kill count.
    const int goal =
        rewardUnlockNumber == 0
            ? increase
            : unlockSequenceDatas[static_cast<size_t>(rewardUnlockNumber)].targetKillCount;
    // At the first unlock 7 kills on an empty bar give target 7 and goal 7, so it is granted.
    // `goal` has to be fixed before grant_unlock() raises rewardUnlockNumber, which then points at
    // the next entry.
    const bool granted = target >= goal && rewardUnlockNumber <= kLastGrantableUnlock;
    if (granted)
    {
        store().set_int("sliderPercentCounter", target - goal); // the surplus carries over
        target = goal;
        grant_unlock(unlockSequenceDatas[static_cast<size_t>(rewardUnlockNumber)]);
    }

    co_await platform::wait_seconds(kUnlockBarWait);
    world().services().haptics().pulse(platform::HapticKind::Medium);
    co_await start_routine(
        count_up(static_cast<float>(start), static_cast<float>(target),
                 [this, goal](float v) { show_bar(static_cast<int>(v), goal); }));

    // Past the last grantable unlock the bar may overflow, but nothing was unlocked: the
    // unlocked sign is only for an unlock of this run.
    if (granted)
    {
        if (unlockSlider)
            if (platform::Object* group = unlockSlider->object().parent())
                group->set_active(false);
        // The grant has raised the numbers, so this run's unlock is one back: after weapon 1,
        // weaponUnlockNumber is 2 and entry 1 is shown.
        const UnlockData& granted =
            unlockSequenceDatas[static_cast<size_t>(rewardUnlockNumber - 1)];
        if (granted.unlockableType == UnlockableTypes::FLPower)
            show_entry(flPowerUnlockTexts, flPowerUnlockNumber - 1, "flPowerUnlockTexts");
        else
            show_entry(weaponUnlockTexts, weaponUnlockNumber - 1, "weaponUnlockTexts");
    }
    // Sets the final figure even if count_up() ended on a long frame.
    show_bar(target, goal);
    set_shown(NextButtonLC, true);
}

// [SECTION] Scenes and switches
void GameManager::StartTheGame()
{
    set_state(GameState::Running);
}

// Leads to the main menu, not straight into a new run; LoadRunScene() does that.
void GameManager::Restart()
{
    RestartAfterTransition(kMainMenuScene);
}

void GameManager::LoadRunScene()
{
    RestartAfterTransition(kRunScene);
}

platform::RoutineHandle GameManager::RestartAfterTransition(int sceneIndex)
{
    return start_routine(restart_after_transition(sceneIndex));
}

// The load waits half a second even when there is no animation to play. The wait is in scaled
// time, so slow motion draws it out.
platform::Routine GameManager::restart_after_transition(int scene_index)
{
    if (UIManager::instance && UIManager::instance->TransitionAnim)
        UIManager::instance->TransitionAnim->play("Out");
    co_await platform::wait_seconds(kTransitionSeconds);
    world().load_scene(scene_index);
}

// A missing heist manager is reported, yet the interface part still runs.
void GameManager::StartTheHiestFlow()
{
    if (MainMenuHeistManager::instance)
        MainMenuHeistManager::instance->Hiest();
    else
        platform::report_fault(*this, "StartTheHiestFlow", "no MainMenuHeistManager in the scene");
    if (UIManager::instance)
    {
        if (UIManager::instance->mainMenuAnim)
            UIManager::instance->mainMenuAnim->play();
        set_shown(UIManager::instance->sirenLightUI, true);
    }
}

void GameManager::ToggleSound()
{
    // Any stored value other than 0 counts as on and becomes 0.
    const int volume = store().get_int("volume") == 0 ? 1 : 0;
    store().set_int("volume", volume);
    if (SoundManager::instance)
        SoundManager::instance->SetSoundVolume(volume);
    if (UIManager::instance)
        UIManager::instance->UpdateSettingButton();
}

void GameManager::ToggleVibration()
{
    const int vibration = store().get_int("vibration");
    // `vibration` is the value from before the press, so 0 here means it is being switched on.
    world().services().haptics().set_enabled(vibration == 0);
    store().set_int("vibration", vibration == 0 ? 1 : 0);
    if (UIManager::instance)
        UIManager::instance->UpdateSettingButton();
}

// The same save that grant_unlock() makes, without an unlock.
void GameManager::SaveData()
{
    SaveSystem::SaveGMData(world().services(), *this);
}
} // namespace game

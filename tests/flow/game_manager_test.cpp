/*
 * Ends runs on a headless world and checks what GameManager leaves in the interface, the settings
 * store, the save file, analytics and haptics. RunScene builds scene 2 from a fixture and takes
 * one step, so the manager has started before a test touches it. A test then sets fields or stored
 * counters, calls GameOver or SetTimerAndEnemyKillCount, and steps simulated time until the
 * counting on screen settles; the screen is read back by object name. Values have to be in place
 * before the run is ended. Each world has its own data folder, so the cases of a table don't see
 * each other's settings or saves.
 */
#include "enemies/parallax_handler.h"
#include "flow/timer.h"
#include "flow_support.h"
#include "platform/ui/graphic.h"

#include <gtest/gtest.h>

using game::GameManager;
using namespace flowtest;

namespace
{
struct RunScene : FlowWorld
{
    RunScene()
    {
        scenes[2] = "flow/run_end.json";
        // EXPECT rather than ASSERT, since gtest's fatal checks return from the function and can't
        // be used in a constructor.
        EXPECT_TRUE(world.load_scene_now(2)) << all_errors();
        step(); // Start: Running, the timer begins
    }
    std::string text(const std::string& name)
    {
        // The named object must carry a Text; the pointer is used without a check.
        return object(name).get_component<platform::Text>()->text;
    }
    float fill() { return object("Bar").get_component<platform::Image>()->fill_amount(); }
    // Ends the run now with this many kills and waits for the end-of-run screen to settle.
    void end_run(int kills)
    {
        // Kills go in before GameOver, because the unlock progress is worked out from the count
        // the run ended with.
        for (int i = 0; i < kills; ++i)
            gm().RegisterKill();
        gm().GameOver();
        step_seconds(3.0);
    }
};
} // namespace

TEST(GameManager, UnlockProgressAtTheEndOfARun)
{
    struct Case
    {
        const char* what;
        int counter, reward, weapon_number, kills;
        bool granted;
        int counter_after;
        const char* figure;
        float fill;
        bool bar_shown;
        const char* sign; // the unlocked sign shown, or nullptr
    };
    // A grant takes the target off the counter and keeps the rest: 8 + 25 = 33, less 10, leaves
    // 23, and 23 + 0 less 10 leaves 13. The first run's target follows its own kills, so 7 gives
    // 7/7 and leaves 0. After the sixth unlock kills still add up (5 + 20 = 25) but nothing is
    // granted or taken off, and the fill stops at 1.
    const Case cases[] = {
        {"first run, 7 kills", 0, 0, 1, 7, true, 0, "7/7", 1, false, "WeaponSign1"},
        {"8 + 25 of 10", 8, 1, 2, 25, true, 23, "10/10", 1, false, "WeaponSign2"},
        {"carried 23, no kill, of 10", 23, 2, 3, 0, true, 13, "10/10", 1, false, "FlSign1"},
        {"0 + 4 of 10", 0, 1, 2, 4, false, 4, "4/10", 0.4f, true, nullptr},
        {"past the sixth unlock", 5, 6, 5, 20, false, 25, "25/10", 1, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RunScene w;
        // The scene has already started, so the end of the run has to take the counter from the
        // store and not from a copy made at the start.
        w.settings().set_int("sliderPercentCounter", c.counter);
        w.gm().rewardUnlockNumber = c.reward;
        w.gm().weaponUnlockNumber = c.weapon_number;
        const int reward_before = w.gm().rewardUnlockNumber;
        w.end_run(c.kills);
        EXPECT_EQ(w.gm().rewardUnlockNumber, reward_before + (c.granted ? 1 : 0));
        EXPECT_EQ(w.settings().get_int("sliderPercentCounter"), c.counter_after);
        // On a grant the figure stops at the target: 33 kills in hand still read 10/10, while the
        // counter keeps the surplus.
        EXPECT_EQ(w.text("BarFigure"), c.figure);
        EXPECT_NEAR(w.fill(), c.fill, 1e-5f);
        EXPECT_EQ(w.shown("BarGroup"), c.bar_shown);
        EXPECT_TRUE(w.shown("Reward"));
        EXPECT_TRUE(w.shown("Next"));
        if (c.sign)
        {
            EXPECT_TRUE(w.shown(c.sign));
        }
        // Every grant is saved at once.
        std::optional<game::DataHolder> saved = game::SaveSystem::peek(w.save_path());
        ASSERT_TRUE(saved);
        // The first start has already written a save with 0. Without a grant that file stays as it
        // was, so the number set in memory above (1 or 6) must not turn up in it.
        EXPECT_EQ(saved->rewardUnlockNumber, c.granted ? w.gm().rewardUnlockNumber : 0);
        // One pulse per run end, with or without a grant.
        EXPECT_EQ(w.haptics->played.size(), 1u);
    }
}

TEST(GameManager, AGrantedWeaponBecomesTheChoiceAndIsMarkedNew)
{
    RunScene w;
    w.end_run(3);
    // The unlock number before the grant, 1, is the index of the weapon granted; index 0 is open
    // from the start. The number then moves on to 2.
    EXPECT_EQ(w.gm().weaponUnlockData[1], 1);
    EXPECT_EQ(w.gm().weaponUnlockIndicationData[1], 1);
    EXPECT_EQ(w.gm().weaponUnlockNumber, 2);
    EXPECT_EQ(w.settings().get_int("WeaponIndex"), 1);
    game::DataHolder saved = *game::SaveSystem::peek(w.save_path());
    // Comparing with a record made from the live manager covers all that DataHolder compares, so a
    // field changed after the save would show up here.
    EXPECT_EQ(saved, game::DataHolder(w.gm()));
}

TEST(GameManager, TheBarCountsUpAfterItsWaitAndTheButtonComesLast)
{
    RunScene w;
    w.settings().set_int("sliderPercentCounter", 0);
    w.gm().rewardUnlockNumber = 1;
    for (int i = 0; i < 4; ++i)
        w.gm().RegisterKill();
    EXPECT_EQ(w.text("Kills"), "4");
    w.gm().GameOver();
    EXPECT_FALSE(w.shown("Next"));
    EXPECT_TRUE(w.haptics->played.empty());
    // Checked at 1.25, 1.45 and 2.45 seconds after GameOver: the bar has begun to move, the button
    // is still held back, then the count is done and the button is there.
    w.step_seconds(1.25);
    EXPECT_EQ(w.haptics->played.size(), 1u); // the one pulse as the bar starts to move
    w.step_seconds(0.2);
    EXPECT_FALSE(w.shown("Next"));
    w.step_seconds(1.0);
    EXPECT_EQ(w.text("BarFigure"), "4/10");
    EXPECT_TRUE(w.shown("Next"));
}

TEST(GameManager, EverythingUnlockedHidesTheBarAndShowsTheButtonAtOnce)
{
    RunScene w;
    // One past the last index of the sequence, which leaves no entry to work towards.
    w.gm().rewardUnlockNumber = static_cast<int>(w.gm().unlockSequenceDatas.size());
    // The scene started with the number at 0, so the panel has to be set up again for the new one.
    w.gm().SetUnlockUIAtStart();
    EXPECT_FALSE(w.shown("Reward"));
    w.gm().GameOver();
    EXPECT_FALSE(w.shown("Reward"));
    EXPECT_TRUE(w.shown("Next"));
    w.step_seconds(3.0);
    EXPECT_TRUE(w.haptics->played.empty());
}

TEST(GameManager, BestTimeAndNewRecord)
{
    struct Case
    {
        float run;
        bool record;
        const char* best_shown;
    };
    // Only a longer run is a record; an equal one is not. 30.1 beats 30.0 although both read
    // 00:30, so the comparison uses the exact seconds and not the text.
    const Case cases[] = {{30.0f, false, "00:30"}, {30.1f, true, "00:30"}, {95.0f, true, "01:35"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.run);
        RunScene w;
        w.settings().set_float("BestTime", 30.0f);
        w.gm().SetTimerAndEnemyKillCount(0, c.run);
        // Even in a record run the old best is shown first.
        EXPECT_EQ(w.text("BestFigure"), "00:30");
        w.step_seconds(0.2 + 0.2); // the first wait, then half-way up the count
        if (c.record)
        {
            EXPECT_EQ(w.text("BestFigure"), w.text("TimeFigure")); // counts up with the run
        }
        w.step_seconds(3.0);
        EXPECT_EQ(w.shown("NewRecord"), c.record);
        EXPECT_EQ(w.text("BestFigure"), c.best_shown);
        // The store keeps the fraction that the screen drops, such as 30.1.
        EXPECT_FLOAT_EQ(w.settings().get_float("BestTime"), c.record ? c.run : 30.0f);
    }
}

TEST(GameManager, RunTimesShowWholeMinutesAndSeconds)
{
    // Seconds are cut, not rounded, so 59.99 stays below the minute. Minutes don't roll over into
    // hours: 3725 = 62 * 60 + 5 gives 62:05.
    const std::pair<float, const char*> cases[] = {
        {59.99f, "00:59"}, {60.0f, "01:00"}, {65.7f, "01:05"}, {3725.0f, "62:05"}};
    for (auto [seconds, shown] : cases)
    {
        SCOPED_TRACE(seconds);
        RunScene w;
        w.gm().SetTimerAndEnemyKillCount(12, seconds);
        w.step_seconds(3.0);
        EXPECT_EQ(w.text("TimeFigure"), shown);
        EXPECT_EQ(w.text("KillFigure"), "12");
    }
}

TEST(GameManager, TheRunTimeIsReportedInWholeMinutes)
{
    RunScene w;
    // 119 seconds is one second short of two minutes and is reported as 1, so the minutes are cut
    // as well.
    w.gm().SetTimerAndEnemyKillCount(0, 119.0f);
    ASSERT_FALSE(w.analytics->events.empty());
    EXPECT_TRUE(w.analytics->events.back().custom);
    EXPECT_EQ(w.analytics->events.back().text, "Run_Time - 1 min");
}

TEST(GameManager, ASecondGameOverChangesNothing)
{
    RunScene w;
    w.settings().set_int("loopCount", 4);
    w.gm().GameOver();
    // Repeated at once and again after the screen has settled, so both a run end in progress and a
    // finished one must ignore the call.
    w.gm().GameOver();
    w.step_seconds(3.0);
    w.gm().GameOver();
    EXPECT_EQ(w.settings().get_int("loopCount"), 5);
    EXPECT_EQ(w.count_log("Gameover...."), 1);
    EXPECT_EQ(w.count_log("0 Kill count at Game Over"), 1);
    EXPECT_EQ(w.haptics->played.size(), 1u);
    int completes = 0;
    for (const platform::AnalyticsEvent& e : w.analytics->events)
        completes += !e.custom && e.kind == platform::LevelEvent::Complete ? 1 : 0;
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(w.gm().gameState, GameManager::GameState::GameOver);
    // Level complete is ignored once the run is over.
    w.gm().LevelComplete();
    EXPECT_EQ(w.count_log("Level Complete...."), 0);
}

TEST(GameManager, GameOverStopsTheClockAndTheScenery)
{
    RunScene w;
    w.step_seconds(2.0);
    w.gm().GameOver();
    const float at_end = w.gm().gameTimer->elapsedTime;
    // The tolerance takes in the frame already run by RunScene and the rounding of seconds to
    // whole frames.
    EXPECT_NEAR(at_end, 2.0f, 0.05f);
    EXPECT_TRUE(w.shown("GameOverPanel"));
    w.step_seconds(1.0);
    // Exact equality is meant: a stopped clock adds nothing, not even a fraction of a frame.
    EXPECT_EQ(w.gm().gameTimer->elapsedTime, at_end);
    EXPECT_FALSE(w.gm().gameTimer->timerStarted);
    EXPECT_LT(w.world.find("Parallax")->get_component<game::ParallaxHandler>()->speedMultiplier,
              0.5f);
}

TEST(GameManager, LoopCountAndLevelNumbersOverTwoRuns)
{
    // A plain FlowWorld, because the scene is loaded inside the loop: both runs share one store,
    // and loopCount carries over between them.
    FlowWorld w;
    w.scenes[2] = "flow/run_end.json";
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE(run);
        ASSERT_TRUE(w.world.load_scene_now(2)) << w.all_errors();
        w.step();
        w.gm().GameOver();
        w.step_seconds(3.0);
    }
    std::vector<std::pair<platform::LevelEvent, int>> levels;
    for (const platform::AnalyticsEvent& e : w.analytics->events)
        if (!e.custom)
            levels.emplace_back(e.kind, e.level);
    using platform::LevelEvent;
    // The level number is the loopCount during the run. It begins at 1 and goes up once at each
    // run's end, so two runs report 1 and 2 and leave 3.
    const std::vector<std::pair<LevelEvent, int>> expected = {{LevelEvent::Start, 1},
                                                              {LevelEvent::Complete, 1},
                                                              {LevelEvent::Start, 2},
                                                              {LevelEvent::Complete, 2}};
    EXPECT_EQ(levels, expected);
    EXPECT_EQ(w.settings().get_int("loopCount"), 3);
}

TEST(GameManager, FirstStartCreatesTheSettingsAndTheSave)
{
    RunScene w;
    // has_key tells a key stored as 0 from one that was never written.
    for (const char* key : {"coinCount", "volume", "vibration", "loopCount", "sliderPercentCounter",
                            "WeaponIndex", "FLPower"})
        EXPECT_TRUE(w.settings().has_key(key)) << key;
    EXPECT_EQ(w.settings().get_int("volume"), 1);
    EXPECT_EQ(w.settings().get_int("vibration"), 1);
    EXPECT_EQ(w.gm().gameState, GameManager::GameState::Running);
    EXPECT_EQ(w.gm().currentScene, 2);
    EXPECT_EQ(w.world.time().target_frame_rate(), 120);
    // The save is written from the editor's lists, with both unlock numbers at 1.
    game::DataHolder saved = *game::SaveSystem::peek(w.save_path());
    EXPECT_EQ(saved.weaponUnlockData, (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(saved.weaponUnlockNumber, 1);
    EXPECT_EQ(saved.flPowerUnlockNumber, 1);
    EXPECT_EQ(saved.rewardUnlockNumber, 0);
    // The bar shows the first entry's own target before the first run.
    EXPECT_EQ(w.text("BarFigure"), "0/5");
    EXPECT_TRUE(w.shown("Weapon1"));
}

TEST(GameManager, CoinsAreStoredAndShown)
{
    RunScene w;
    w.settings().set_int("coinCount", 40);
    // The field and the store are set to the same amount, as the start has already run and won't
    // bring them into line.
    w.gm().coinCount = 40;
    w.gm().AddCoin(20);
    EXPECT_EQ(w.settings().get_int("coinCount"), 60);
    EXPECT_EQ(w.text("Coins"), "60");
}

TEST(GameManager, SwitchesFlipTheStoreAndTheHaptics)
{
    RunScene w;
    // The first start stored 1 for both switches, so the first toggle turns each of them off.
    w.gm().ToggleVibration();
    EXPECT_EQ(w.settings().get_int("vibration"), 0);
    EXPECT_FALSE(w.services.haptics().enabled());
    w.gm().ToggleVibration();
    EXPECT_EQ(w.settings().get_int("vibration"), 1);
    EXPECT_TRUE(w.services.haptics().enabled());
    w.gm().ToggleSound();
    EXPECT_EQ(w.settings().get_int("volume"), 0);
}

TEST(GameManager, TheSceneChangesHalfASecondAfterTheTransition)
{
    RunScene w;
    // Restart goes to scene 1, and the scene builder fails for an index without a fixture.
    w.scenes[1] = "flow/run_end.json";
    w.gm().Restart();
    // The two checks, at 0.45 and 0.55 seconds, close in on the half second from both sides.
    w.step_seconds(0.45);
    EXPECT_EQ(w.world.active_scene(), 2);
    w.step_seconds(0.1);
    EXPECT_EQ(w.world.active_scene(), 1);
}

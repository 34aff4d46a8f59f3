/*
 * Opens the game's main menu scene over prepared settings and a prepared save, then checks which
 * locks, frames and badges are shown and what was written back. Settings and save have to be in
 * place before open(), because the menu takes its first state from them while it loads. After
 * that, tests act through the game manager or the UIManager and look at objects by name, or read
 * the save file again with saved(). The last two tests follow the sound switch to the audio
 * sources.
 */
#include "flow/sound_manager.h"
#include "flow/ui_manager.h"
#include "flow_support.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/button.h"

#include <gtest/gtest.h>

using namespace flowtest;

namespace
{
struct MainMenu : FlowWorld
{
    void open()
    {
        scenes[1] = "flow/main_menu.json";
        // ASSERT_TRUE leaves only this function, so a test whose scene failed to load carries on
        // after open().
        ASSERT_TRUE(world.load_scene_now(1)) << all_errors();
        step();
    }
    bool interactable(const std::string& button)
    {
        return object(button).get_component<platform::Button>()->interactable;
    }
    // Reads the file afresh, so it shows what was really written and not the manager's memory. The
    // result is dereferenced, so a readable save must exist.
    game::DataHolder saved() { return *game::SaveSystem::peek(save_path()); }
};
} // namespace

TEST(UIManager, FirstLaunchChoosesWeaponAndPowerZero)
{
    MainMenu w;
    w.open();
    EXPECT_EQ(w.settings().get_int("WeaponIndex"), 0);
    EXPECT_EQ(w.settings().get_int("FLPower"), 0);
    for (const char* name : {"GunFrame0", "FlFrame0", "GunLock1", "GunLock2", "GunLock3", "FlLock1",
                             "FlLock2", "SoundOn", "VibrationOn"})
        EXPECT_TRUE(w.shown(name)) << name;
    for (const char* name : {"GunFrame1", "FlFrame1", "GunLock0", "FlLock0", "NewWeapon", "NewFl",
                             "SoundOff", "VibrationOff"})
        EXPECT_FALSE(w.shown(name)) << name;
    EXPECT_TRUE(w.interactable("Gun0"));
    EXPECT_FALSE(w.interactable("Gun1"));
    EXPECT_FALSE(w.interactable("Fl2"));
    // The record on disk equals one made from the live manager, so opening the menu for the first
    // time has already saved.
    EXPECT_EQ(w.saved(), game::DataHolder(w.gm()));
}

TEST(UIManager, AfterAnUnlockTheNewWeaponIsFramedAndNoLongerNew)
{
    struct Case
    {
        const char* what;
        std::vector<int> indication; // weapons newly unlocked before the menu opens
        bool indicator_after;
    };
    const Case cases[] = {{"one new weapon", {0, 1, 0, 0}, false},
                          {"another one still new", {0, 1, 1, 0}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MainMenu w;
        // Weapon 1 is the selected one and also flagged as new in both cases, so opening the menu
        // frames it and clears its flag.
        w.settings().set_int("WeaponIndex", 1);
        w.settings().set_int("volume", 1);
        w.settings().set_int("vibration", 1);
        game::SaveSystem::SaveGMData(
            w.services, FixedSave({{1, 1, 1, 0}, {1, 0, 0}, {0, 0, 0}, c.indication, 3, 1, 1}));
        w.open();
        EXPECT_TRUE(w.shown("GunFrame1"));
        EXPECT_FALSE(w.shown("GunFrame0"));
        EXPECT_TRUE(w.interactable("Gun2"));
        EXPECT_FALSE(w.shown("GunLock1"));
        EXPECT_EQ(w.saved().weaponUnlockIndicationData[1], 0);
        // The badge stays while any flag is left: {0, 1, 0, 0} becomes all zeros and hides it, {0,
        // 1, 1, 0} becomes {0, 0, 1, 0} and keeps it.
        EXPECT_EQ(w.shown("NewWeapon"), c.indicator_after);
        // Choosing the other new weapon clears the indicator.
        w.gm().weaponUnlockIndicationData[2] = c.indication[2];
        w.object("UI").get_component<game::UIManager>()->SetWeapon(2);
        EXPECT_FALSE(w.shown("NewWeapon"));
        EXPECT_EQ(w.settings().get_int("WeaponIndex"), 2);
        EXPECT_EQ(w.saved().weaponUnlockIndicationData, (std::vector<int>{0, 0, 0, 0}));
    }
}

TEST(UIManager, KillsToUnlockCountWhatIsLeftOfTheSequence)
{
    // Weapon 1 and FL power 1 are granted, 10 kills count toward the third entry already.
    MainMenu w;
    game::SaveSystem::SaveGMData(
        w.services, FixedSave({{1, 1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 0, 0, 0}, 2, 2, 2}));
    // These 10 kills are progress toward the next entry, so they are taken off every answer that
    // is still ahead.
    w.settings().set_int("sliderPercentCounter", 10);
    w.open();
    using T = game::GameManager::UnlockableTypes;
    w.gm().unlockSequenceDatas = {
        {T::weapons, 5}, {T::FLPower, 15}, {T::weapons, 25}, {T::FLPower, 35}, {T::weapons, 50}};
    w.gm().rewardUnlockNumber = 2; // the fixture's own sequence is shorter
    const game::UIManager& ui = *w.object("UI").get_component<game::UIManager>();
    struct Case
    {
        bool fl_power;
        int index;
        int kills;
    };
    // Costs add up from the third entry to the one that grants the item, less the 10 kills: weapon
    // 2 is 25 - 10 = 15, FL power 2 is 25 + 35 - 10 = 50, weapon 3 is 25 + 35 + 50 - 10 = 100. An
    // item already granted gives 0; one that the sequence never grants, such as weapon 0 or FL
    // power 3, gives -1.
    for (const Case& c : {Case{false, 2, 15}, Case{true, 2, 50}, Case{false, 3, 100},
                          Case{false, 1, 0}, Case{true, 3, -1}, Case{false, 0, -1}})
        EXPECT_EQ(ui.KillsToUnlock(c.fl_power, c.index), c.kills) << c.fl_power << " " << c.index;
}

TEST(UIManager, SettingsButtonsFollowTheSwitches)
{
    MainMenu w;
    w.open();
    // Both switches start on. No step follows the toggles, so the buttons have to change within
    // the calls themselves.
    w.gm().ToggleSound();
    w.gm().ToggleVibration();
    EXPECT_TRUE(w.shown("SoundOff"));
    EXPECT_FALSE(w.shown("SoundOn"));
    EXPECT_TRUE(w.shown("VibrationOff"));
    EXPECT_FALSE(w.shown("VibrationOn"));
}

TEST(SoundManager, TheSwitchReachesOnlySourcesThatExistedAtTheStart)
{
    MainMenu w;
    w.open();
    auto* music = w.object("Music").get_component<platform::AudioSource>();
    EXPECT_EQ(music->volume, 1.0f);
    auto* later = w.world.create_object("Later").add_component<platform::AudioSource>();
    later->volume = 0.7f;
    w.gm().ToggleSound();
    EXPECT_EQ(music->volume, 0.0f);
    // A source made after the start keeps its own 0.7, where the one from the scene went to 0.
    EXPECT_EQ(later->volume, 0.7f);
    w.gm().ToggleSound();
    EXPECT_EQ(music->volume, 1.0f);
}

TEST(SoundManager, ASilentStartKeepsEverySourceSilent)
{
    MainMenu w;
    // Stored before open(), since the sources are silenced from this setting at the start and no
    // toggle is made here.
    w.settings().set_int("volume", 0);
    w.open();
    EXPECT_EQ(w.object("Music").get_component<platform::AudioSource>()->volume, 0.0f);
}

// The run's pause menu and the settings panel on a world built in code: what pauses, what resumes,
// and the cards' pause left to the cards.
#include "flow/pause_menu.h"
#include "flow/settings_panel.h"
#include "flow/slow_motion_manager.h"
#include "flow_support.h"
#include "platform/audio/audio_source.h"
#include "platform/core/screen.h"
#include "progression/upgrade_cards_handler.h"

#include <gtest/gtest.h>

using namespace flowtest;

namespace
{
// Does in a frame what a card chosen does: hides the cards and lifts their pause.
class ChoosesACard final : public platform::Component
{
public:
    platform::Ref<platform::Object> cards;
    // Set by a test to make the next update act; it is cleared there, so one setting lifts the
    // pause once.
    bool armed = false;

private:
    void update() override
    {
        if (!armed)
            return;
        armed = false;
        if (cards)
            cards->set_active(false);
        // Lifts the pause in the middle of a frame, in the same update that hides the cards. That
        // is the moment when game time could slip through before the menu takes over.
        game::SlowMotionManager::instance->ResumeGame();
    }
};
GW_COMPONENT(ChoosesACard) {}

struct PauseWorld : FlowWorld
{
    game::SlowMotionManager* slow = nullptr;
    game::PauseMenu* menu = nullptr;
    game::SettingsPanel* settings_panel = nullptr;
    platform::Object* cards = nullptr;
    ChoosesACard* chooser = nullptr;

    PauseWorld()
    {
        slow = world.create_object("Slow").add_component<game::SlowMotionManager>();
        platform::Object& root = world.create_object("Pause");
        menu = root.add_component<game::PauseMenu>();
        // The components sit on the parents and the panels are children, so hiding a panel leaves
        // the component's own object active.
        menu->panel = &world.create_object("PausePanel", &root);
        menu->panel->set_active(false);
        platform::Object& s = world.create_object("Settings", &root);
        settings_panel = s.add_component<game::SettingsPanel>();
        settings_panel->panel = &world.create_object("SettingsPanel", &s);
        settings_panel->panel->set_active(false);
        menu->settings = settings_panel;
        platform::Object& c = world.create_object("Cards");
        cards = &world.create_object("CardPanel", &c);
        cards->set_active(false);
        c.add_component<game::UpgradeCardsHandler>()->UpgradeCardHolderPanel = cards;
        // The type belongs to this test, so it is registered before the first one is added.
        GW_REGISTER(ChoosesACard);
        chooser = c.add_component<ChoosesACard>();
        chooser->cards = cards;
        // One frame lets the components start before a test drives them.
        step();
    }
    float scale() const { return world.time().time_scale(); }
    void press(const char* key)
    {
        // The key is down for a single frame. No frame runs after the release, so the checks that
        // follow see the state right after the press.
        world.input().set_key(key, true);
        step();
        world.input().set_key(key, false);
    }
    // Game time that passes over `frames` frames.
    double game_time_over(int frames)
    {
        // Frames still run while the time scale is 0, so a result of exactly 0.0 means that none
        // of them moved the game on.
        const double t0 = world.time().time();
        step(frames);
        return world.time().time() - t0;
    }
};
} // namespace

TEST(PauseMenu, FocusLossPausesAndResumeRestoresFullSpeed)
{
    PauseWorld w;
    w.world.input().set_focus(false);
    w.step();
    EXPECT_TRUE(w.menu->is_open());
    EXPECT_EQ(w.scale(), 0.0f);
    EXPECT_EQ(w.game_time_over(30), 0.0);
    // Coming back does not lift the pause: the player chooses when to go on.
    w.world.input().set_focus(true);
    w.step();
    EXPECT_TRUE(w.menu->is_open());
    w.menu->resume();
    w.step();
    EXPECT_FALSE(w.menu->is_open());
    EXPECT_EQ(w.scale(), 1.0f);
    EXPECT_GT(w.game_time_over(3), 0.0);
}

TEST(PauseMenu, EachPauseKeyOpensAndClosesTheMenu)
{
    for (const char* key : {"Escape", "P", "Pad Start"})
    {
        SCOPED_TRACE(key);
        PauseWorld w;
        w.press(key);
        EXPECT_TRUE(w.menu->is_open());
        EXPECT_EQ(w.game_time_over(2), 0.0);
        // The same key must work while time stands still, or the menu could not be closed with it.
        w.press(key);
        EXPECT_FALSE(w.menu->is_open());
        EXPECT_EQ(w.scale(), 1.0f);
    }
}

TEST(PauseMenu, TheKeyClosesTheSettingsPanelFirst)
{
    PauseWorld w;
    w.press("Escape");
    w.menu->show_settings();
    EXPECT_TRUE(w.settings_panel->is_open());
    // One press closes one layer: the settings go, while the menu and its pause stay.
    w.press("Escape");
    EXPECT_FALSE(w.settings_panel->is_open());
    EXPECT_TRUE(w.menu->is_open());
    EXPECT_EQ(w.scale(), 0.0f);
}

TEST(PauseMenu, WaitsForTheCardsAndLetsNoGameTimePassBetween)
{
    PauseWorld w;
    // Sets up by hand what a card choice looks like: the panel is shown and the game is paused by
    // something other than the menu.
    w.cards->set_active(true);
    w.slow->PauseGame();
    w.step();
    w.press("Escape");
    // Both ways of opening the menu are tried while the cards are up, and neither may put it over
    // them.
    w.world.input().set_focus(false);
    w.step();
    EXPECT_FALSE(w.menu->is_open()) << "the cards are up";
    w.chooser->armed = true;
    // The choice lifts the cards' pause within these frames and the menu then opens without
    // another key press. A total of 0.0 shows that the pause passed from one to the other with no
    // frame of play between.
    EXPECT_EQ(w.game_time_over(5), 0.0);
    EXPECT_TRUE(w.menu->is_open());
    EXPECT_EQ(w.scale(), 0.0f);
}

TEST(PauseMenu, HoldsThePauseWhenSomethingBeneathLiftsIt)
{
    PauseWorld w;
    w.press("P");
    w.chooser->armed = true; // a card chosen beneath the menu
    // The cards were never shown here, so the chooser only calls ResumeGame. The open menu has to
    // put the pause back before any time passes.
    EXPECT_EQ(w.game_time_over(3), 0.0);
    EXPECT_TRUE(w.menu->is_open());
}

TEST(SettingsPanel, StoresOurKeysAndAppliesThem)
{
    PauseWorld w;
    game::SettingsPanel& s = *w.settings_panel;
    // A known list makes the round predictable: from 0 the cap goes to 30, then 60, then back to
    // 0.
    s.tuning.frame_caps = {0, 30, 60};
    s.volume_down();
    s.volume_down();
    // The volume starts at 100 and each press takes off 10; the mixer gets the same value as a
    // fraction, 80 / 100 = 0.8.
    EXPECT_EQ(w.settings().get_int("master_volume"), 80);
    EXPECT_FLOAT_EQ(platform::AudioSystem::of(w.world).mixer().master_volume(), 0.8f);
    // Twenty presses would add 200, far more than the 20 that are missing, so the upper limit is
    // reached.
    for (int i = 0; i < 20; ++i)
        s.volume_up();
    EXPECT_EQ(w.settings().get_int("master_volume"), 100) << "stops at full";
    s.next_frame_cap();
    EXPECT_EQ(platform::Display::frame_cap, 30);
    s.next_frame_cap();
    s.next_frame_cap();
    EXPECT_EQ(w.settings().get_int("frame_cap"), 0) << "goes round";
    s.toggle_vsync();
    EXPECT_FALSE(platform::Display::vsync);
    // Display's values are shared by the whole process, so the second toggle puts vsync back for
    // the tests that follow; fullscreen is put back in the same way.
    s.toggle_vsync();
    s.toggle_fullscreen();
    EXPECT_TRUE(platform::Display::fullscreen);
    s.toggle_fullscreen();
    EXPECT_EQ(w.settings().get_int("fullscreen"), 0);
}

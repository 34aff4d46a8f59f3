// The experience bar and the upgrade cards on the game's own card panel: the count-up, the
// cards drawn and shown, the pause they hold and the tap that ends it, and the load rules.
#include "flow/game_manager.h"
#include "flow/slow_motion_manager.h"
#include "flow/ui_manager.h"
#include "game_world.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/interface.h"
#include "progression/upgrade_cards_handler.h"
#include "progression/weapon_upgrades_data.h"
#include "progression/xp_manager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using namespace game;
using Lvl = WeaponUpgradesData::LvlUpgrade;

namespace
{
// Thresholds 100, 200, 300...: one for each of the 31 bar levels the shipped cards allow.
std::string thresholds(int count = 31)
{
    // Writes the list as JSON text: a count of 3 gives "[100, 200, 300]". The closing bracket
    // comes with the last number, so the count must be at least 1.
    std::string s = "[";
    for (int i = 1; i <= count; ++i)
        s += std::to_string(100 * i) + (i < count ? ", " : "]");
    return s;
}

// A run without enemies: the game controller, the pause, the bar, the interface and the game's
// upgrade data with its card panel; `extra` adds entries (overrides of the card data).
std::string scene(const std::string& thresholds = ::thresholds(), const std::string& extra = "")
{
    // Both arguments are pasted in as raw JSON. `thresholds` must be a whole array, and `extra`
    // lands inside the prefab's own entry, so it has to begin with a comma. The default argument
    // is written ::thresholds() because the parameter of the same name hides the function.
    return R"({"objects": [
        {"name": "Game", "components": [{"type": "GameManager"}]},
        {"name": "Slow", "components": [{"type": "SlowMotionManager"}]},
        {"name": "UI", "components": [{"type": "UIManager", "sceneName": "City"}]},
        {"prefab": "weapon_upgrades")" +
           extra + R"(},
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform",
            "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [
          {"name": "Fill", "id": "fill", "components": [{"type": "RectTransform"},
              {"type": "Image", "imageType": "Filled"}]},
          {"name": "Level", "id": "level", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
          {"name": "Batch", "id": "batch", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
          {"name": "Count", "id": "count", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
        {"name": "Xp", "components": [{"type": "XpManager", "xpCountByLevel": )" +
           thresholds + R"(, "sliderImage": "#fill/Image", "levelText": "#level/Text",
            "levelTextBatch": "#batch/Text", "xpCount": "#count/Text"}]}]})";
}

// One run of the scene, loaded and stepped once by the constructor. The accessors reach the
// components through their static instances, so a test keeps a single CardRun alive at a time;
// tests with a table of cases build it inside the loop.
struct CardRun : GameWorld
{
    // Tells a refused load from a good one. The accessors below need it to be true, since they
    // dereference the instances unchecked.
    bool loaded = false;

    explicit CardRun(const std::string& text = scene(), int fl_power = 0) : GameWorld("xp")
    {
        // Stored before the load, so that the components already find the setting when the scene
        // comes up.
        services.settings().set_int("FLPower", fl_power);
        loaded = load_text(text, "run.json");
        if (loaded)
            step();
    }
    XpManager& xp() const { return *XpManager::instance; }
    UpgradeCardsHandler& cards() const { return *UpgradeCardsHandler::instance; }
    WeaponUpgradesData& data() const { return *WeaponUpgradesData::instance; }
    std::string label(const char* name) const
    {
        // The name must exist in the scene and carry a Text; neither is checked here.
        return world.find(name)->get_component<platform::Text>()->text;
    }
    float scale() const { return world.time().time_scale(); }
    // Every power at level 5 except these.
    void only_offer(std::initializer_list<int> powers)
    {
        // Writes the levels straight into the data, so no upgrade action runs. A power at level 5
        // has nothing left to gain and drops out of the draw, which leaves the listed ones as
        // candidates.
        for (size_t i = 0; i < data().powerLevels.size(); ++i)
            data().powerLevels[i].lvlUpgrade =
                std::find(powers.begin(), powers.end(), static_cast<int>(i)) != powers.end()
                    ? Lvl::Lvl0
                    : Lvl::Lvl5;
    }
    // The open layout's cards, by the number of cards it holds (0: none open).
    std::vector<UpgradeCardInfo*> open_cards() const
    {
        // Layouts whose parent object is inactive are skipped. The pointers are borrowed from the
        // handler, so they must not outlive the run.
        std::vector<UpgradeCardInfo*> out;
        for (const auto& layout : cards().alignedCards)
            if (layout.cardsParent->active_self())
                for (const auto& c : layout.upgradeCards)
                    out.push_back(c.get());
        return out;
    }
    bool panel_shown() const { return cards().UpgradeCardHolderPanel->active_self(); }
};
} // namespace

// [SECTION] The bar
TEST(XpBar, CountsTwoAFrameTowardsTheBankedExperience)
{
    CardRun r;
    ASSERT_TRUE(r.loaded) << r.errors[0];
    // The label shows one more than currentLevel, which starts at 0.
    EXPECT_EQ(r.label("Level"), "1");
    EXPECT_EQ(r.label("Batch"), "1");
    EXPECT_EQ(r.label("Count"), "0/100");
    r.xp().UpdateXPOnKill(50);
    // At 2 a frame the 50 points take 25 frames, and the count is checked after each of them, so a
    // jump or a late start would be caught.
    for (int f = 1; f <= 25; ++f)
    {
        r.step();
        ASSERT_EQ(r.xp().currentLevelXpCount, 2 * f) << "frame " << f;
    }
    // Ten spare frames show that the count stops at the banked 50 and does not run past it.
    r.step(10);
    EXPECT_EQ(r.xp().currentLevelXpCount, 50);
    EXPECT_EQ(r.label("Count"), "50/100");
    EXPECT_FLOAT_EQ(r.world.find("Fill")->get_component<platform::Image>()->fill_amount(), 0.5f);
    EXPECT_FALSE(r.xp().upgradePanelOpen);
}

TEST(XpBar, AFullBarOffersCardsAndTheChoiceDropsTheSurplus)
{
    CardRun r;
    r.xp().UpdateXPOnKill(150);
    // 49 frames bring the bar to 98, still short of the first threshold of 100; the next frame
    // fills it.
    r.step(49);
    EXPECT_FALSE(r.xp().upgradePanelOpen);
    r.step();
    EXPECT_TRUE(r.xp().upgradePanelOpen);
    EXPECT_EQ(r.scale(), 0.0f) << "from the end of the frame in which the panel opened";
    EXPECT_EQ(r.xp().currentLevelXpCount, 100);
    EXPECT_TRUE(r.panel_shown());
    r.xp().UpdateXPOnKill(40); // a kill while full moves nothing
    r.step(5);
    EXPECT_EQ(r.xp().currentLevelXpCount, 100);
    EXPECT_EQ(r.scale(), 0.0f);

    std::vector<UpgradeCardInfo*> shown = r.open_cards();
    ASSERT_FALSE(shown.empty());
    // The cards are drawn, so the test asks which power it got instead of expecting a certain one.
    // It notes the number before the tap, which closes the panel and raises the power.
    const int power = shown[0]->cardInfo.propertyNumber;
    shown[0]->ClickOnCard();
    EXPECT_EQ(r.scale(), 1.0f) << "the tap ends the pause at once";
    EXPECT_EQ(r.data().GetPowerLevel(power), Lvl::Lvl1);
    EXPECT_FALSE(r.panel_shown());
    EXPECT_EQ(r.xp().currentLevel, 1);
    // Had any surplus been kept, five frames at 2 each would already show up as 10 on the bar.
    r.step(5);
    EXPECT_EQ(r.xp().currentLevelXpCount, 0) << "the surplus 50 and the 40 are gone";
    EXPECT_EQ(r.label("Level"), "2");
    // The second bar level, index 1, has the threshold 200.
    EXPECT_EQ(r.label("Count"), "0/200");
}

TEST(XpBar, NoCountingWhileFullOrOutsideARun)
{
    struct Case
    {
        const char* what;
        bool panel_open;
        GameManager::GameState state;
    };
    // Each case changes one condition and leaves the other as in a normal run, so each is shown to
    // stop the count by itself. Unblocked, the ten frames below would bring the bar to 20.
    const Case cases[] = {{"panel open", true, GameManager::GameState::Running},
                          {"game over", false, GameManager::GameState::GameOver},
                          {"home screen", false, GameManager::GameState::HomeScreen}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CardRun r;
        // The flag alone is set, with no cards drawn and no pause, so a count of 0 is owed to the
        // flag and not to stopped time.
        r.xp().upgradePanelOpen = c.panel_open;
        GameManager::instance->gameState = c.state;
        r.xp().UpdateXPOnKill(50);
        r.step(10);
        EXPECT_EQ(r.xp().currentLevelXpCount, 0);
    }
}

TEST(XpBar, UpdateXpPastTheListUsesTwelveHundred)
{
    CardRun r;
    // The list ends at index 30, so index 40 has no threshold of its own and 1200 stands in.
    r.xp().currentLevel = 40; // past the list
    // UpdateXp moves the bar at once, without the 2 a frame, which lets the test stop one point
    // short of full.
    r.xp().UpdateXp(1199);
    EXPECT_FALSE(r.xp().upgradePanelOpen);
    EXPECT_EQ(r.label("Count"), "1199/1200");
    // 1199 + 10 would be 1209; the bar is held at its threshold of 1200.
    r.xp().UpdateXp(10);
    EXPECT_TRUE(r.xp().upgradePanelOpen);
    EXPECT_EQ(r.xp().currentLevelXpCount, 1200);
}

// [SECTION] The cards
TEST(UpgradeCards, TheLayoutFollowsTheCandidates)
{
    // The number of cards follows the number of candidates up to three: five candidates still give
    // three cards.
    struct Case
    {
        const char* what;
        std::initializer_list<int> powers; // the only ones below level 5
        size_t cards;
    };
    // The pistol is the run's gun and the dodge (FL power 0) has no upgrades.
    const Case cases[] = {{"one", {6}, 1}, {"two", {0, 7}, 2}, {"five", {0, 4, 5, 6, 7}, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CardRun r;
        r.only_offer(c.powers);
        // Opens the panel directly, so neither the bar nor its thresholds play a part here.
        r.cards().ActiveUpgradePanel();
        std::vector<UpgradeCardInfo*> shown = r.open_cards();
        ASSERT_EQ(shown.size(), c.cards);
        // Collects the powers on show: if one power were dealt twice, the set would be smaller
        // than the number of cards.
        std::set<int> distinct;
        for (UpgradeCardInfo* card : shown)
        {
            distinct.insert(card->cardInfo.propertyNumber);
            // Guards against a card for a power that only_offer has put at level 5.
            EXPECT_NE(std::find(c.powers.begin(), c.powers.end(), card->cardInfo.propertyNumber),
                      c.powers.end());
        }
        EXPECT_EQ(distinct.size(), c.cards);
        EXPECT_TRUE(r.cards().upgradePanelActive);
    }
}

TEST(UpgradeCards, StarsBadgeAndHeaderShowTheLevel)
{
    // What a card should look like for a power at `level`. The stars count the level being
    // offered, so `lit` is the level plus one: 1 at level 0 and 4 at level 3.
    struct Case
    {
        Lvl level;
        int lit; // stars shown, the last of them animated
        bool badge;
        const char* header;
    };
    const Case cases[] = {{Lvl::Lvl0, 1, true, "gradient_v"}, {Lvl::Lvl3, 4, false, "rounded"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.level));
        CardRun r;
        r.only_offer({6});
        // Has to come after only_offer, which resets power 6 to level 0, and before the panel
        // opens, since that is when the card is filled in.
        r.data().powerLevels[6].lvlUpgrade = c.level;
        r.cards().ActiveUpgradePanel();
        // Power 6 is the sole candidate, so the first card is its card. at() throws if no card is
        // open, which fails the test instead of reading past the end.
        UpgradeCardInfo& card = *r.open_cards().at(0);
        EXPECT_EQ(card.cardInfo.cardName->text, "Shield");
        EXPECT_EQ(card.cardInfo.propertyImage->sprite, "shield");
        EXPECT_EQ(card.cardInfo.description->text, r.data().GetDescription(6));
        EXPECT_EQ(card.newTag->active_self(), c.badge);
        EXPECT_EQ(card.headerImage->sprite, c.header);
        // With `lit` at 4, stars 0 to 3 are shown and star 4 is hidden, and the animator of star 3
        // alone runs.
        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(card.levelStars[static_cast<size_t>(i)]->active_self(), i < c.lit);
            EXPECT_EQ(card.starAnimators[static_cast<size_t>(i)]->enabled(), i == c.lit - 1);
        }
    }
}

TEST(UpgradeCards, OnlyPowersTheRunCanRaiseAreOffered)
{
    // The first two cases leave the same powers below level 5 and differ in the FL setting alone,
    // so the setting must be what brings in card 9.
    struct Case
    {
        const char* what;
        int fl_power;
        std::initializer_list<int> below_five;
        int offered; // -1: none
    };
    const Case cases[] = {
        {"the dodge has no card", 0, {9, 8}, -1},
        {"the FL bomb's card comes with the FL bomb", 1, {9, 8}, 9},
        {"another gun's card never comes", 0, {1}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh run for each case, as the FL setting has to be in place before the scene loads.
        CardRun r(scene(), c.fl_power);
        r.only_offer(c.below_five);
        // Exactly the first threshold, so the bar fills in this call.
        r.xp().UpdateXp(100);
        EXPECT_TRUE(r.xp().upgradePanelOpen) << "the bar marks itself full either way";
        if (c.offered < 0)
        {
            EXPECT_FALSE(r.panel_shown());
            // A pause takes hold at the end of a frame, so a few frames have to pass before a
            // scale of 1 proves that none was set.
            r.step(3);
            EXPECT_EQ(r.scale(), 1.0f) << "no panel, no pause";
            EXPECT_EQ(r.xp().currentLevelXpCount, 100);
        }
        else
        {
            // The size is asserted first because the next line reads element 0.
            ASSERT_EQ(r.open_cards().size(), 1u);
            EXPECT_EQ(r.open_cards()[0]->cardInfo.propertyNumber, c.offered);
        }
    }
}

// [SECTION] The pause
TEST(UpgradeCards, ATapEndsThePauseAndHoldsTheFLPowerForOneFixedStep)
{
    CardRun r;
    r.only_offer({6});
    r.xp().UpdateXp(100);
    // Lets the pause take hold before the tap, so the tap is made with time standing still.
    r.step(3);
    EXPECT_EQ(r.scale(), 0.0f);
    // Game time stands still while paused. Kept here to show that the frame that handles the tap
    // adds nothing to it, although the scale is back at 1 when that frame ends.
    const double game_time = r.world.time().time();
    std::string error;
    // Taps the card by its object name, through the interface and not by calling ClickOnCard; the
    // effect is checked after the next step.
    ASSERT_TRUE(platform::click_interface_object(r.world, "UpgradeCard0", error)) << error;
    r.step();
    EXPECT_EQ(r.scale(), 1.0f);
    EXPECT_EQ(r.data().GetPowerLevel(6), Lvl::Lvl1);
    EXPECT_DOUBLE_EQ(r.world.time().time(), game_time) << "the tap's frame ran paused";
    EXPECT_TRUE(r.cards().upgradePanelActive);
    r.step(); // 1/60 s of real time: not yet the 0.02 s step
    EXPECT_TRUE(r.cards().upgradePanelActive);
    // Two frames make about 0.033 s, past the 0.02 s hold, so the flag is down by now.
    r.step();
    EXPECT_FALSE(r.cards().upgradePanelActive);
}

TEST(UpgradeCards, APanelOpenedInSlowMotionEndsItAndTheChoiceRestoresFullSpeed)
{
    CardRun r;
    r.only_offer({6});
    SlowMotionManager::instance->PlaySlowMotion(0.5f, 0.3f);
    // Gives the slow motion time to take effect; the check after it makes sure that the panel
    // really opens on a slowed game.
    r.step(5);
    ASSERT_FLOAT_EQ(r.scale(), 0.3f);
    r.xp().UpdateXp(100);
    // The flag drops inside the UpdateXp call itself, before another frame has run.
    EXPECT_FALSE(SlowMotionManager::instance->slowMotion);
    // 40 frames are about 0.67 s. A slow motion still running underneath would end in that time
    // and could lift the pause while the cards are open.
    r.step(40); // longer than the slow motion would have lasted
    EXPECT_EQ(r.scale(), 0.0f);
    r.open_cards().at(0)->ClickOnCard();
    // Another second of frames, to show that nothing left over from the slow motion changes the
    // scale after the choice.
    r.step(60);
    EXPECT_EQ(r.scale(), 1.0f);
}

// [SECTION] Load rules
TEST(UpgradeCards, IncompleteCardDataIsRefusedAtLoad)
{
    // One entry short of the ten powers, with each entry valid in itself, so the length is the one
    // thing to refuse.
    std::string nine_powers;
    for (int i = 0; i < 9; ++i)
        nine_powers +=
            std::string(i ? ", " : "") + R"({"propertyName": "P", "propertySprite": "star"})";
    // An extra object for the end of the scene, hence the leading comma. It has five animators and
    // two header sprites but four stars, so the star list is the part that stands out.
    const std::string four_stars = R"(, {"name": "Card", "components": [{"type": "UpgradeCardInfo",
        "levelStars": ["#s0", "#s0", "#s0", "#s0"], "starAnimators": ["#s0/Animator",
        "#s0/Animator", "#s0/Animator", "#s0/Animator", "#s0/Animator"],
        "headerSprites": ["rounded", "card"]}], "children": [{"name": "S0", "id": "s0",
        "components": [{"type": "Animator"}]}]})";
    // `field` is the text that the load errors must contain, so a scene refused for some other
    // reason does not pass.
    struct Case
    {
        const char* what;
        std::string text;
        const char* field;
    };
    // In the first case thresholds(29) has its "[" replaced by ", " and is joined to "[100, 0",
    // giving 2 + 29 = 31 numbers: the length is right and the 0 at index 1 is the one fault. In
    // the last case rfind finds the "]}" that closes the object list, and the card is inserted
    // just before it.
    const Case cases[] = {
        {"a threshold of 0", scene("[100, 0" + thresholds(29).replace(0, 1, ", ")),
         "XpManager.xpCountByLevel[1]"},
        {"fewer thresholds than bar levels", scene(thresholds(30)), "XpManager.xpCountByLevel"},
        {"two layouts", scene(thresholds(), R"(, "components": [{"type": "UpgradeCardsHandler",
            "alignedCards": []}])"),
         "UpgradeCardsHandler.alignedCards"},
        {"nine powers", scene(thresholds(), R"(, "components": [{"type": "UpgradeCardsHandler",
            "propertyDatas": [)" + nine_powers + "]}]"),
         "UpgradeCardsHandler.propertyDatas"},
        {"a card of four stars", scene().insert(scene().rfind("]}"), four_stars),
         "UpgradeCardInfo.levelStars"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CardRun r(c.text);
        ASSERT_FALSE(r.loaded);
        // The errors are joined into one text, so the expected field may turn up in any of them,
        // in any order.
        std::string all;
        for (const std::string& e : r.errors)
            all += e + "\n";
        EXPECT_NE(all.find(c.field), std::string::npos) << all;
    }
}

// [SECTION] The run's gun buttons
TEST(GunButtons, AnUnlockedGunGetsItsButtonAndTheButtonsSwitchGuns)
{
    // Pieces of scene text, one entry per gun in each. The loop adds to all five in the same
    // order, so entry i of each list belongs to gun i.
    std::string buttons, icons, frames, refs, guns;
    for (int i = 0; i < 4; ++i)
    {
        const std::string n = std::to_string(i);
        // Button i begins at x = 20 + 100 * i and is 80 wide, so button 0 covers 20 to 100 and
        // button 1 covers 120 to 200: a tap on one cannot land on its neighbour. They start out
        // not interactable, with icon and frame hidden, so whatever the test later finds switched
        // on was switched on by the game. A press calls ActivateGun on the UIManager with the
        // gun's number.
        buttons += std::string(i ? "," : "") + R"({"name": "GunButton)" + n + R"(", "id": "b)" + n +
                   R"(", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
            "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
                   std::to_string(20 + 100 * i) + R"(, 20], "sizeDelta": [80, 80]},
            {"type": "Image"}, {"type": "Button", "interactable": false, "onClick": [{"target":
            "#ui/UIManager", "method": "ActivateGun", "argument": "Int", "intArgument": )" +
                   n +
                   R"(}]}], "children": [
            {"name": "Icon)" +
                   n + R"(", "id": "i)" + n + R"(", "active": false},
            {"name": "Frame)" +
                   n + R"(", "id": "f)" + n + R"(", "active": false}]})";
        icons += std::string(i ? ", " : "") + "\"#i" + n + "\"";
        frames += std::string(i ? ", " : "") + "\"#f" + n + "\"";
        refs += std::string(i ? ", " : "") + "\"#b" + n + "/Button\"";
        guns += std::string(i ? ", " : "") + R"({"name": "Gun)" + n + R"(", "id": "g)" + n + "\"}";
    }
    // A scene of its own in place of scene(): it has no XpManager and no GameManager, so xp() must
    // not be used in this test.
    CardRun r(R"({"objects": [
        {"prefab": "weapon_upgrades"},
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform",
            "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}], "children": [)" +
              buttons + R"(]},
        {"name": "UI", "id": "ui", "components": [{"type": "UIManager", "sceneName": "City",
            "gunIcons": [)" +
              icons + R"(], "gunIconFrame": [)" + frames + R"(], "gunSelectionButtons": [)" + refs +
              R"(]}]},
        {"name": "PlayerCar", "components": [
            {"type": "PlayerWeaponController", "GunResfs": ["#g0", "#g1", "#g2", "#g3"]},
            {"type": "AutoShootWeaponController"},
            {"type": "PlayerCarController", "playerCarFrameTransform": "#frame", "carAttackPattern": [0, 0, 0, 0, 0, 0]}],
         "children": [)" +
              guns + R"(, {"name": "Frame", "id": "frame"}]}]})");
    ASSERT_TRUE(r.loaded) << r.errors[0];
    // Looks up an object among the children and grandchildren of Canvas and PlayerCar, which is as
    // deep as the buttons, icons, frames and guns sit, and tells whether it is switched on itself.
    auto shown = [&](const std::string& name) {
        for (platform::Object* root : r.world.roots())
            if (root->name == "Canvas" || root->name == "PlayerCar")
                for (platform::Object* c : root->children())
                {
                    if (c->name == name)
                        return c->active_self();
                    for (platform::Object* g : c->children())
                        if (g->name == name)
                            return g->active_self();
                }
        // A name that is not found must fail here, because the false returned next would satisfy
        // the checks that expect something hidden.
        ADD_FAILURE() << name;
        return false;
    };
    auto pressable = [&](int i) {
        return UIManager::instance->gunSelectionButtons[static_cast<size_t>(i)]->interactable;
    };
    // The pistol came from the menu: its button is the only one, framed.
    EXPECT_TRUE(pressable(0) && shown("Icon0") && shown("Frame0") && shown("Gun0"));
    // The "or" inside EXPECT_FALSE demands that both are false: neither pressable nor shown.
    EXPECT_FALSE(pressable(1) || shown("Icon1"));

    // The first upgrade of power 1 is its unlock, which also puts gun 1 in the player's hand.
    r.data().UpgradePower(1);
    r.step();
    EXPECT_TRUE(pressable(1) && shown("Icon1") && shown("Frame1") && shown("Gun1"));
    EXPECT_FALSE(shown("Gun0") || shown("Frame0"));

    struct Press
    {
        const char* button;
        const char* gun;
    };
    // The presses share one run, so their order matters: the third expects Gun1 because the second
    // has just selected it and gun 2 is still locked.
    const Press presses[] = {
        {"GunButton0", "Gun0"}, {"GunButton1", "Gun1"}, {"GunButton2", "Gun1"}};
    for (const Press& p : presses)
    {
        SCOPED_TRACE(p.button);
        std::string error;
        // Checks that the tap could be made, which holds for the locked button too; what the tap
        // did is judged after the step.
        ASSERT_TRUE(platform::click_interface_object(r.world, p.button, error)) << error;
        r.step();
        EXPECT_TRUE(shown(p.gun)) << "a locked gun's button does nothing";
    }
}

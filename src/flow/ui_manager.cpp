/*
 * Drives the scene's interface from the settings store and the GameManager's unlock lists. awake()
 * loads the stored weapon and FL power; start() then either brings up the gun for the run or sets
 * up the menu's locks, choice and notices. A choice in the menu goes through choose(), which
 * stores it, clears its new mark, saves and refreshes the indicators. A press on a locked choice
 * goes through locked(), which runs two routines, one for the shake and one for hiding the hint;
 * each is replaced by the next press.
 */
#include "flow/ui_manager.h"

#include "flow/game_manager.h"
#include "platform/anim/animation.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/notices.h"
#include "platform/data/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "player/auto_shoot_weapon_controller.h"
#include "player/player_weapon_controller.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace game
{
GW_RECORD(UIManager::LockedPress)
{
    GW_FIELD(shake_amplitude).min(0.0f).max(100.0f);
    GW_FIELD(shake_seconds).min(0.0f).max(5.0f);
    GW_FIELD(shake_frequency).min(0.0f).max(60.0f);
    GW_FIELD(hint_seconds).min(0.0f).max(30.0f);
    GW_FIELD(kills_label);
    GW_FIELD(first_run_label);
}

GW_COMPONENT(UIManager)
{
    GW_FIELD(coinText);
    GW_FIELD(file_notice_text);
    GW_FIELD(TransitionAnim);
    GW_FIELD(mainMenuAnim);
    GW_FIELD(soundButtons);
    GW_FIELD(vibrationButtons);
    GW_FIELD(levelCompletePanel);
    GW_FIELD(gameOverPanel);
    GW_FIELD(LeaderBoardObj);
    GW_FIELD(aimUI);
    GW_FIELD(sirenLightUI);
    GW_FIELD(gunIcons);
    GW_FIELD(gunIconFrame);
    GW_FIELD(gunSelectionButtons);
    GW_FIELD(flPowerSelectionButtons);
    GW_FIELD(FLPowerIconFrame);
    GW_FIELD(selectedWeapon);
    GW_FIELD(selectedFLPower);
    GW_FIELD(sceneName);
    GW_FIELD(weaponLockIcons);
    GW_FIELD(FLLockIcons);
    GW_FIELD(newPowerIndicators);
    GW_FIELD(locked_hint_text);
    GW_FIELD(locked_press);
    GW_OP(UpdateSettingButton);
    GW_OP(ActivateGun);
    GW_OP(EnableGunButton);
    GW_OP(SetWeapon);
    GW_OP(SetFLPower);
    GW_OP(ActivateAutoShootWeapon);
    GW_OP(ActiveSelectedGunFrame);
    GW_OP(SetIndicator);
    GW_OP(LockedWeapon);
    GW_OP(LockedFLPower);
}

namespace
{
// Scene references may be left empty in the data; such an entry is passed over.
void show(const platform::Ref<platform::Object>& o, bool shown)
{
    if (o)
        o->set_active(shown);
}

// Shows element i exactly when i equals `chosen`.
void show_only(std::vector<platform::Ref<platform::Object>>& list, int chosen)
{
    // A number outside the list, such as -1, hides them all.
    for (size_t i = 0; i < list.size(); ++i)
        show(list[i], static_cast<int>(i) == chosen);
}

// In the indication lists 1 marks a power as new; choose() sets it back to 0.
bool any_new(const std::vector<int>& indication)
{
    return std::any_of(indication.begin(), indication.end(), [](int v) { return v == 1; });
}
} // namespace

void UIManager::awake()
{
    instance = this;
    platform::SettingsStore& store = world().services().settings();
    // A first start has no stored choice, so number 0 is written before the values are read back
    // below.
    if (!store.has_key("WeaponIndex"))
        store.set_int("WeaponIndex", 0);
    if (!store.has_key("FLPower"))
        store.set_int("FLPower", 0);
    selectedWeapon = store.get_int("WeaponIndex");
    selectedFLPower = store.get_int("FLPower");
}

void UIManager::start()
{
    UpdateSettingButton();
    if (sceneName == SceneName::City)
    {
        // The gun brought from the menu is the run's first unlocked one: its button shows too,
        // so the player can switch back to it once a card has brought another.
        if (!gunSelectionButtons.empty())
            EnableGunButton(selectedWeapon);
        // The run scene ends here: the locks, the stored choice and the file notices below are set
        // up for the menu alone.
        ActivateGun(selectedWeapon);
        return;
    }
    if (!GameManager::instance)
    {
        platform::report_fault(*this, "sceneName", "the main menu has no GameManager");
        return;
    }
    GameManager& gm = *GameManager::instance;
    lock_buttons(gunSelectionButtons, gm.weaponUnlockData, weaponLockIcons);
    lock_buttons(flPowerSelectionButtons, gm.flPowerUnlockData, FLLockIcons);
    // This takes the same path as a press on the button, so opening the menu also clears the new
    // mark of the stored choice and saves the record.
    SetWeapon(selectedWeapon);
    SetFLPower(selectedFLPower);
    show_file_notices();
}

void UIManager::show_file_notices()
{
    if (!file_notice_text)
        return;
    std::string text;
    // The line break goes in front of each notice but the first, so the text has no empty line at
    // either end.
    for (const std::string& notice : platform::notices())
        text += (text.empty() ? "" : "\n") + notice;
    file_notice_text->text = text;
    file_notice_text->object().set_active(!text.empty());
}

void UIManager::lock_buttons(std::vector<platform::Ref<platform::Button>>& buttons,
                             const std::vector<int>& unlocked,
                             std::vector<platform::Ref<platform::Object>>& locks)
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // An entry the save does not have is a locked one.
        const bool open = i < unlocked.size() && unlocked[i] == 1;
        if (buttons[i])
            buttons[i]->interactable = open;
        // The lock list may be shorter than the button list; buttons past its end simply have no
        // lock to show.
        if (i < locks.size())
            show(locks[i], !open);
    }
}

void UIManager::UpdateSettingButton()
{
    const int volume = world().services().settings().get_int("volume");
    const int vibration = world().services().settings().get_int("vibration");
    // Element i shows when the stored value equals i, so exactly one of each pair is visible for 0
    // or 1, and neither for another value.
    for (int i = 0; i < 2; ++i)
    {
        if (i < static_cast<int>(soundButtons.size()))
            show(soundButtons[static_cast<size_t>(i)], volume == i);
        if (i < static_cast<int>(vibrationButtons.size()))
            show(vibrationButtons[static_cast<size_t>(i)], vibration == i);
    }
}

void UIManager::ActivateGun(int index)
{
    // The player's weapon control brings the gun up; without one in the scene (the main menu)
    // the choice stays in selectedWeapon.
    if (PlayerWeaponController* control = PlayerWeaponController::instance.get())
        control->ActiveGun(index);
    // The frame marks the gun in hand, whether a button or an unlocking card brought it up.
    show_only(gunIconFrame, index);
}

void UIManager::EnableGunButton(int buttonNumber)
{
    const size_t i = static_cast<size_t>(buttonNumber);
    // The sign is tested first, since a negative number turns into a huge size_t. A bad number is
    // reported, not ignored, because it means the scene's buttons and the weapon numbers disagree.
    if (buttonNumber < 0 || i >= gunSelectionButtons.size())
    {
        platform::report_fault(*this, "gunSelectionButtons",
                               "no button " + std::to_string(buttonNumber));
        return;
    }
    if (gunSelectionButtons[i])
        gunSelectionButtons[i]->interactable = true;
    if (i < gunIcons.size())
        show(gunIcons[i], true);
}

void UIManager::SetWeapon(int index)
{
    choose(gunIconFrame, "WeaponIndex", &GameManager::weaponUnlockIndicationData, index);
}

void UIManager::SetFLPower(int index)
{
    choose(FLPowerIconFrame, "FLPower", &GameManager::flPowerUnlockIndicationData, index);
}

// Shared by both kinds of choice: the caller passes the frames, the settings key and a member
// pointer naming the GameManager list to clear. Frame and stored value change even without a
// GameManager; only the new mark and the save depend on it.
void UIManager::choose(std::vector<platform::Ref<platform::Object>>& frames, const char* key,
                       std::vector<int> GameManager::*indication_list, int index)
{
    show_only(frames, index);
    world().services().settings().set_int(key, index);
    if (GameManager::instance)
    {
        // Chosen once, the power is no longer new; the whole record is saved again.
        std::vector<int>& indication = (*GameManager::instance).*indication_list;
        if (index >= 0 && index < static_cast<int>(indication.size()))
            indication[static_cast<size_t>(index)] = 0;
        SaveSystem::SaveGMData(world().services(), *GameManager::instance);
    }
    // Comes after the mark is cleared, so that an indicator goes out when the last new power of
    // its kind has been chosen.
    SetIndicator();
}

void UIManager::SetIndicator()
{
    if (!GameManager::instance)
        return;
    if (newPowerIndicators.size() > 0)
        show(newPowerIndicators[0], any_new(GameManager::instance->weaponUnlockIndicationData));
    if (newPowerIndicators.size() > 1)
        show(newPowerIndicators[1], any_new(GameManager::instance->flPowerUnlockIndicationData));
}

void UIManager::LockedWeapon(int index)
{
    const size_t i = static_cast<size_t>(index);
    // A number without a button passes null: nothing shakes, but the kill hint can still appear.
    locked(index >= 0 && i < gunSelectionButtons.size() ? gunSelectionButtons[i].get() : nullptr,
           false, index);
}

void UIManager::LockedFLPower(int index)
{
    const size_t i = static_cast<size_t>(index);
    locked(index >= 0 && i < flPowerSelectionButtons.size() ? flPowerSelectionButtons[i].get()
                                                            : nullptr,
           true, index);
}

void UIManager::locked(platform::Button* button, bool flPower, int index)
{
    if (button)
    {
        // A new press puts the last shaken button back and starts over.
        if (shaking_.alive())
            stop_routine(shaking_);
        // Must come after the old routine is stopped and before shaken_ changes, as it moves the
        // button held there. Without it, a second press in mid-shake would take the shifted place
        // as the new rest position.
        settle_shake();
        shaken_ = platform::Ref<platform::Object>(&button->object());
        if (const auto* rect = shaken_->get_component<platform::RectTransform>())
            shake_rest_x_ = rect->anchoredPosition.x;
        shaking_ = start_routine(shake());
    }
    if (!locked_hint_text)
        return;
    const int kills = KillsToUnlock(flPower, index);
    if (kills < 0)
        return;
    // Zero means no kill count is missing, so the label stands alone; otherwise the number goes in
    // front, as in "30 KILLS TO UNLOCK".
    locked_hint_text->text = kills == 0 ? locked_press.first_run_label
                                        : std::to_string(kills) + " " + locked_press.kills_label;
    locked_hint_text->object().set_active(true);
    // The old timer would otherwise hide the new hint early: with 2.5 seconds, a press at 2.0
    // keeps the hint until 4.5, not 2.5.
    if (hint_timer_.alive())
        stop_routine(hint_timer_);
    hint_timer_ = start_routine(hide_hint_later());
}

// Walks the unlock sequence, adding the kill targets of pending entries of both kinds until the
// wanted one is reached. Take weapon, FL power (50 kills), weapon (80 kills), with
// rewardUnlockNumber 1 and 20 kills counted: weapon 2 gives -20 + 50 + 80 = 110. Number 0 has no
// place in the sequence and gives -1.
int UIManager::KillsToUnlock(bool flPower, int index) const
{
    if (!GameManager::instance || index < 1)
        return -1;
    const GameManager& gm = *GameManager::instance;
    const auto wanted =
        flPower ? GameManager::UnlockableTypes::FLPower : GameManager::UnlockableTypes::weapons;
    // The n-th entry of a kind gives that kind's number n; the kills toward the next entry are
    // already counted, and the first entry comes with the end of the first run.
    int number = 0;
    int kills = -world().services().settings().get_int("sliderPercentCounter");
    for (size_t k = 0; k < gm.unlockSequenceDatas.size(); ++k)
    {
        const GameManager::UnlockData& entry = gm.unlockSequenceDatas[k];
        const bool pending = static_cast<int>(k) >= gm.rewardUnlockNumber;
        if (pending && k > 0)
            kills += entry.targetKillCount;
        // `number` goes up only for entries of the wanted kind, since && skips the increment for
        // the others. The sum is held at 0 when more kills are counted than the targets ask for,
        // because a negative result would read as "never".
        if (entry.unlockableType == wanted && ++number == index)
            return pending ? std::max(kills, 0) : 0;
    }
    return -1;
}

// Ends a shake by taking the sideways offset off the button. With nothing shaken it changes no
// button, so locked() can call it on every press.
void UIManager::settle_shake()
{
    if (shaken_)
        if (platform::RectTransform* rect = shaken_->get_component<platform::RectTransform>())
        {
            // A layout that placed the button anew meanwhile keeps its placement.
            float& x = rect->anchoredPosition.x;
            // The sum repeats the one shake() stored, so an undisturbed button matches exactly and
            // gets its rest value back without rounding drift: rest 40 and offset 3 stand at 43
            // and return to 40.
            x = x == shake_rest_x_ + shake_offset_ ? shake_rest_x_ : x - shake_offset_;
        }
    shake_offset_ = 0;
    shaken_ = {};
}

platform::Routine UIManager::shake()
{
    float elapsed = 0;
    const LockedPress& p = locked_press;
    // With shake_seconds at 0, which the data allows, the loop is never entered and the division
    // below never happens.
    while (shaken_ && elapsed < p.shake_seconds)
    {
        if (platform::RectTransform* rect = shaken_->get_component<platform::RectTransform>())
        {
            const float fade = 1 - elapsed / p.shake_seconds;
            // A sine wave whose swing shrinks evenly to nothing. With amplitude 9, 0.4 seconds and
            // frequency 14, at 0.2 seconds fade is 0.5 and the sine about -0.95, so the button
            // stands about 4.3 units to the left of its rest.
            const float offset = p.shake_amplitude * fade *
                                 std::sin(elapsed * p.shake_frequency * glm::two_pi<float>());
            float& x = rect->anchoredPosition.x;
            if (x != shake_rest_x_ + shake_offset_)
                shake_rest_x_ = x - shake_offset_; // placed anew by a layout
            shake_offset_ = offset;
            x = shake_rest_x_ + offset;
        }
        co_await platform::next_frame();
        // Unscaled time keeps the shake at its own pace whatever the game's time scale is.
        elapsed += world().time().unscaled_delta_time();
    }
    settle_shake();
}

platform::Routine UIManager::hide_hint_later()
{
    co_await platform::wait_real_seconds(locked_press.hint_seconds);
    if (locked_hint_text)
        locked_hint_text->object().set_active(false);
}

void UIManager::ActiveSelectedGunFrame(int gunIndex)
{
    show_only(gunIconFrame, gunIndex);
}

void UIManager::ActivateAutoShootWeapon(int index)
{
    // Does nothing where the scene has no weapon control or that control has no auto weapon, as
    // both are checked before the call.
    PlayerWeaponController* control = PlayerWeaponController::instance.get();
    if (control && control->autoWeaponController)
        control->autoWeaponController->ActivateAutoShootWeapon(index);
}
} // namespace game

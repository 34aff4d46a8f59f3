#include "flow/ui_manager.h"

#include "flow/game_manager.h"
#include "platform/anim/animation.h"
#include "platform/core/world.h"
#include "platform/data/notices.h"
#include "platform/data/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "player/auto_shoot_weapon_controller.h"
#include "player/player_weapon_controller.h"

#include <algorithm>

namespace game
{
GW_COMPONENT(UIManager)
{
    GW_FIELD(coinText);
    GW_FIELD(fileNoticeText);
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
    GW_OP(UpdateSettingButton);
    GW_OP(ActivateGun);
    GW_OP(EnableGunButton);
    GW_OP(SetWeapon);
    GW_OP(SetFLPower);
    GW_OP(ActivateAutoShootWeapon);
    GW_OP(ActiveSelectedGunFrame);
    GW_OP(SetIndicator);
}

namespace
{
void show(const platform::Ref<platform::Object>& o, bool shown)
{
    if (o)
        o->set_active(shown);
}

// Shows element i exactly when i equals `chosen`.
void show_only(std::vector<platform::Ref<platform::Object>>& list, int chosen)
{
    for (size_t i = 0; i < list.size(); ++i)
        show(list[i], static_cast<int>(i) == chosen);
}

bool any_new(const std::vector<int>& indication)
{
    return std::any_of(indication.begin(), indication.end(), [](int v) { return v == 1; });
}
} // namespace

void UIManager::awake()
{
    instance = this;
    platform::SettingsStore& store = platform::settings();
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
    SetWeapon(selectedWeapon);
    SetFLPower(selectedFLPower);
    show_file_notices();
}

void UIManager::show_file_notices()
{
    if (!fileNoticeText)
        return;
    std::string text;
    for (const std::string& notice : platform::notices())
        text += (text.empty() ? "" : "\n") + notice;
    fileNoticeText->text = text;
    fileNoticeText->object().set_active(!text.empty());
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
        if (i < locks.size())
            show(locks[i], !open);
    }
}

void UIManager::UpdateSettingButton()
{
    const int volume = platform::settings().get_int("volume");
    const int vibration = platform::settings().get_int("vibration");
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

void UIManager::choose(std::vector<platform::Ref<platform::Object>>& frames, const char* key,
                       std::vector<int> GameManager::*indication_list, int index)
{
    show_only(frames, index);
    platform::settings().set_int(key, index);
    if (GameManager::instance)
    {
        // Chosen once, the power is no longer new; the whole record is saved again.
        std::vector<int>& indication = (*GameManager::instance).*indication_list;
        if (index >= 0 && index < static_cast<int>(indication.size()))
            indication[static_cast<size_t>(index)] = 0;
        SaveSystem::SaveGMData(*GameManager::instance);
    }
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

void UIManager::ActiveSelectedGunFrame(int gunIndex)
{
    show_only(gunIconFrame, gunIndex);
}

void UIManager::ActivateAutoShootWeapon(int index)
{
    PlayerWeaponController* control = PlayerWeaponController::instance.get();
    if (control && control->autoWeaponController)
        control->autoWeaponController->ActivateAutoShootWeapon(index);
}
} // namespace game

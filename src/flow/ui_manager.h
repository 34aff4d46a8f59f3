// UIManager: the interface of a scene: panels, labels and buttons the rest of the game reaches,
// the weapon and FL power choice in the main menu, the chosen gun in the run scene, and the
// settings switches and new-power indicators kept in step with the stored values. A locked
// choice, pressed, shakes and says how many kills are still missing.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <vector>

namespace platform
{
class Text;
class Animation;
class Button;
} // namespace platform

namespace game
{
class GameManager;

class UIManager final : public platform::Component
{
public:
    GW_ENUM(SceneName, MainMenu, City);

    static inline platform::Ref<UIManager> instance;
    platform::Ref<platform::Text> coinText;
    // Main menu: what went wrong with the game's own files this session; hidden when nothing did.
    platform::Ref<platform::Text> file_notice_text;
    platform::Ref<platform::Animation> TransitionAnim; // holds the clip "Out"
    platform::Ref<platform::Animation> mainMenuAnim;
    std::vector<platform::Ref<platform::Object>> soundButtons;     // 0 shown when off, 1 when on
    std::vector<platform::Ref<platform::Object>> vibrationButtons; // 0 shown when off, 1 when on
    platform::Ref<platform::Object> levelCompletePanel;
    platform::Ref<platform::Object> gameOverPanel;
    platform::Ref<platform::Object> LeaderBoardObj;
    platform::Ref<platform::Object> aimUI;
    platform::Ref<platform::Object> sirenLightUI;
    std::vector<platform::Ref<platform::Object>> gunIcons;     // by weapon number
    std::vector<platform::Ref<platform::Object>> gunIconFrame; // by weapon number
    std::vector<platform::Ref<platform::Button>> gunSelectionButtons;
    std::vector<platform::Ref<platform::Button>> flPowerSelectionButtons;
    std::vector<platform::Ref<platform::Object>> FLPowerIconFrame; // by FL power number
    int selectedWeapon = 0;                                        // "WeaponIndex" when created
    int selectedFLPower = 0;                                       // "FLPower" when created
    SceneName sceneName = SceneName::MainMenu;
    std::vector<platform::Ref<platform::Object>> weaponLockIcons;
    std::vector<platform::Ref<platform::Object>> FLLockIcons;
    std::vector<platform::Ref<platform::Object>> newPowerIndicators; // 0 weapon, 1 FL power
    platform::Ref<platform::Text> locked_hint_text; // main menu: what a locked choice needs

    // Our answer to a press on a locked choice.
    struct LockedPress
    {
        using gw_record_tag = void;
        float shake_amplitude = 9;  // interface units sideways at the start
        float shake_seconds = 0.4f; // real time until it has died away
        float shake_frequency = 14; // wobbles per second
        float hint_seconds = 2.5f;  // the hint stays this long after the last press
        std::string kills_label = "KILLS TO UNLOCK";            // after the number
        std::string first_run_label = "FINISH A RUN TO UNLOCK"; // no kills needed
    };
    LockedPress locked_press;

    void UpdateSettingButton();
    void ActivateGun(int index);
    void EnableGunButton(int buttonNumber);
    void SetWeapon(int index);
    void SetFLPower(int index);
    void ActivateAutoShootWeapon(int index);
    void ActiveSelectedGunFrame(int gunIndex);
    void SetIndicator();
    void LockedWeapon(int index);
    void LockedFLPower(int index);
    // Kills still missing until the unlock sequence brings this choice; 0 when the end of the
    // first run brings it, -1 when the sequence never does.
    int KillsToUnlock(bool flPower, int index) const;

private:
    void awake() override;
    void start() override;
    void show_file_notices();
    void lock_buttons(std::vector<platform::Ref<platform::Button>>& buttons,
                      const std::vector<int>& unlocked,
                      std::vector<platform::Ref<platform::Object>>& locks);
    void locked(platform::Button* button, bool flPower, int index);
    platform::Routine shake();
    void settle_shake();
    platform::Routine hide_hint_later();
    platform::RoutineHandle shaking_;
    platform::Ref<platform::Object> shaken_;
    float shake_rest_x_ = 0; // the shaken button's place before the shake
    float shake_offset_ = 0; // added to it
    platform::RoutineHandle hint_timer_;
    void choose(std::vector<platform::Ref<platform::Object>>& frames, const char* key,
                std::vector<int> GameManager::*indication_list, int index);
};
} // namespace game

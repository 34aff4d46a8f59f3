// PauseMenu: our pause in a run. Escape, P, the controller's Start, the HUD's pause button and the
// window losing focus stop the run through the slow-motion manager's pause and open the menu:
// Resume, Restart, Settings, Main menu, Quit. The upgrade cards come first: asked for while they
// are up, the menu waits until a card is chosen.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace game
{
class SettingsPanel;

class PauseMenu final : public platform::Component
{
public:
    platform::Ref<platform::Object> panel;
    platform::Ref<SettingsPanel> settings;

    void open(); // at once, or once the cards are gone
    void resume();
    void restart();
    void show_settings();
    void main_menu();
    void quit();
    bool is_open() const;

private:
    void update() override;
    void late_update() override;
    bool cards_up() const;
    bool run_going() const;
    void leave_for(int scene);

    bool wanted_ = false; // asked for, waiting for the cards to go
};
} // namespace game

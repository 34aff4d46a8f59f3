// QuitDialog: Escape on the main menu asks before the game closes (Quit / Cancel), and the menu's
// way into the settings panel. The window's close button still quits at once.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace game
{
class SettingsPanel;

class QuitDialog final : public platform::Component
{
public:
    platform::Ref<platform::Object> panel;
    platform::Ref<SettingsPanel> settings;

    void open();
    void quit();
    void cancel();
    void show_settings();
    bool is_open() const;

private:
    void update() override;
};
} // namespace game

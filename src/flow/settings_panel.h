// SettingsPanel: our settings screen, opened from the main menu and the pause menu: the master
// volume, the sound and vibration switches (kept in step with the game controller's), and the
// display: fullscreen, vsync, a frame cap and the frame-rate label. Each value is stored at once
// and applied at every scene start.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

#include <vector>

namespace platform
{
class Text;
class Services;
class SettingsStore;
} // namespace platform

namespace game
{
class SettingsPanel final : public platform::Component
{
public:
    struct Tuning
    {
        using gw_record_tag = void;
        int volume_step = 10;           // percent per press
        std::vector<int> frame_caps{0}; // the caps offered in turn, frames per second; 0: none
    };

    platform::Ref<platform::Object> panel;
    platform::Ref<platform::Object> fps_label; // the run HUD's frame-rate label, where there is one
    platform::Ref<platform::Text> volume_text;
    platform::Ref<platform::Text> sound_text;
    platform::Ref<platform::Text> vibration_text;
    platform::Ref<platform::Text> fullscreen_text;
    platform::Ref<platform::Text> vsync_text;
    platform::Ref<platform::Text> frame_cap_text;
    platform::Ref<platform::Text> fps_text;
    Tuning tuning;

    void open();
    void close();
    bool is_open() const;
    void volume_up();
    void volume_down();
    void toggle_sound();
    void toggle_vibration();
    void toggle_fullscreen();
    void toggle_vsync();
    void next_frame_cap();
    void toggle_fps();

    // The frame-rate label shows in developer builds and when the player asked for it.
    static bool fps_shown(platform::Services& services);

private:
    void start() override;
    void apply();
    void refresh();
    void change_volume(int by);
    void flip(const char* key);
    platform::SettingsStore& store() const; // the run's settings
    // The stored value, or `fallback` when there is none.
    int stored(const char* key, int fallback) const;
};
} // namespace game

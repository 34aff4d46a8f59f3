/*
 * Keeps the player's options in the settings store and pushes them to the mixer, the display and
 * the frame rate label. The panel's own changes follow one path: write the key, apply() the stored
 * values, then refresh() the texts. Sound and vibration go through the game controller instead,
 * followed by a refresh. The same apply() runs at start, so saved options take effect without the
 * panel being opened.
 */
#include "flow/settings_panel.h"

#include "flow/game_manager.h"
#include "platform/app/runner.h"
#include "platform/audio/audio_source.h"
#include "platform/core/format.h"
#include "platform/core/screen.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/settings_store.h"
#include "platform/ui/graphic.h"

#include <algorithm>

namespace game
{
GW_RECORD(SettingsPanel::Tuning)
{
    GW_FIELD(volume_step).min(1).max(100);
    // Zero is allowed because it is the "no cap" entry.
    GW_FIELD(frame_caps).min(0).max(1000).min_count(1);
}

GW_COMPONENT(SettingsPanel)
{
    GW_FIELD(panel).required();
    GW_FIELD(fps_label);
    GW_FIELD(volume_text);
    GW_FIELD(sound_text);
    GW_FIELD(vibration_text);
    GW_FIELD(fullscreen_text);
    GW_FIELD(vsync_text);
    GW_FIELD(frame_cap_text);
    GW_FIELD(fps_text);
    GW_FIELD(tuning);
    GW_OP(open);
    GW_OP(close);
    GW_OP(volume_up);
    GW_OP(volume_down);
    GW_OP(toggle_sound);
    GW_OP(toggle_vibration);
    GW_OP(toggle_fullscreen);
    GW_OP(toggle_vsync);
    GW_OP(next_frame_cap);
    GW_OP(toggle_fps);
}

namespace
{
// Our keys beside the game's own "volume" and "vibration" switches.
constexpr const char* kMasterVolume = "master_volume"; // percent
constexpr const char* kFullscreen = "fullscreen";
constexpr const char* kVsync = "vsync";
constexpr const char* kFrameCap = "frame_cap"; // frames per second; 0: none
constexpr const char* kShowFps = "show_fps";
constexpr int kFullVolume = 100;

const char* on_off(bool on)
{
    return on ? "ON" : "OFF";
}

void set_label(const platform::Ref<platform::Text>& label, const std::string& text)
{
    // The text is assigned only when it differs, and a label that is not set is skipped.
    if (label && label->text != text)
        label->text = text;
}
} // namespace

platform::SettingsStore& SettingsPanel::store() const
{
    return world().services().settings();
}

// Lets a key that was never written have a default other than zero, without storing it: full
// volume and vsync on, for instance.
int SettingsPanel::stored(const char* key, int fallback) const
{
    return store().has_key(key) ? store().get_int(key) : fallback;
}

bool SettingsPanel::fps_shown(platform::Services& services)
{
    // Developer mode shows the label whatever the player stored.
    return platform::developer_mode() || services.settings().get_int(kShowFps) != 0;
}

void SettingsPanel::start()
{
    // Applied before the labels are written, because the fullscreen label reads the display state
    // that apply() sets.
    apply();
    refresh();
}

void SettingsPanel::apply()
{
    const int volume = std::clamp(stored(kMasterVolume, kFullVolume), 0, kFullVolume);
    // The mixer gets a fraction: 50 becomes 0.5. Without the cast, integer division would give 0
    // for everything below 100.
    platform::AudioSystem::of(world()).mixer().set_master_volume(static_cast<float>(volume) /
                                                                 kFullVolume);
    platform::Display::fullscreen = stored(kFullscreen, 0) != 0;
    platform::Display::vsync = stored(kVsync, 1) != 0;
    platform::Display::frame_cap = stored(kFrameCap, 0);
    if (fps_label)
        fps_label->set_active(fps_shown(world().services()));
}

void SettingsPanel::refresh()
{
    set_label(volume_text,
              "VOLUME " + platform::format_int(stored(kMasterVolume, kFullVolume)) + "%");
    set_label(sound_text, std::string("SOUND ") + on_off(store().get_int("volume") != 0));
    set_label(vibration_text,
              std::string("VIBRATION ") + on_off(store().get_int("vibration") != 0));
    // F11 switches too: the label says what the window is.
    set_label(fullscreen_text, std::string("FULLSCREEN ") + on_off(platform::Display::fullscreen));
    set_label(vsync_text, std::string("VSYNC ") + on_off(stored(kVsync, 1) != 0));
    const int cap = stored(kFrameCap, 0);
    set_label(frame_cap_text,
              "FRAME CAP " + (cap > 0 ? platform::format_int(cap) + " FPS" : std::string("OFF")));
    // Shows the stored choice, so it can read OFF while developer mode keeps the counter visible.
    set_label(fps_text, std::string("SHOW FPS ") + on_off(store().get_int(kShowFps) != 0));
}

void SettingsPanel::open()
{
    // Texts are brought up to date before the panel appears, since settings such as fullscreen can
    // change while it is closed.
    refresh();
    if (panel)
        panel->set_active(true);
}

void SettingsPanel::close()
{
    if (panel)
        panel->set_active(false);
}

bool SettingsPanel::is_open() const
{
    return panel && panel->active_in_hierarchy();
}

void SettingsPanel::change_volume(int by)
{
    // Clamping the sum makes the last step shorter where needed: 95 with a step of 10 stops at
    // 100, and 5 going down stops at 0.
    const int volume = std::clamp(stored(kMasterVolume, kFullVolume) + by, 0, kFullVolume);
    store().set_int(kMasterVolume, volume);
    apply();
    refresh();
}

void SettingsPanel::volume_up()
{
    change_volume(tuning.volume_step);
}

void SettingsPanel::volume_down()
{
    change_volume(-tuning.volume_step);
}

void SettingsPanel::toggle_sound()
{
    // The game controller owns the switch: it also mutes the scene's sources and its buttons.
    if (GameManager::instance)
        GameManager::instance->ToggleSound();
    else
        platform::report_fault(*this, "sound_text", "no GameManager to switch the sound");
    refresh();
}

void SettingsPanel::toggle_vibration()
{
    if (GameManager::instance)
        GameManager::instance->ToggleVibration();
    else
        platform::report_fault(*this, "vibration_text", "no GameManager to switch vibration");
    refresh();
}

// Switches a stored 0/1 key. The fallback must match the one apply() uses, or the first press on
// an unset key would appear to do nothing: unset vsync counts as on and becomes 0, while unset
// show_fps counts as off and becomes 1.
void SettingsPanel::flip(const char* key)
{
    const bool fallback_on = key == kVsync;
    store().set_int(key, stored(key, fallback_on ? 1 : 0) != 0 ? 0 : 1);
    apply();
    refresh();
}

void SettingsPanel::toggle_fullscreen()
{
    // Starts from the window's actual state rather than the stored key, because F11 can change it
    // too; flip() would work from the stored value.
    store().set_int(kFullscreen, platform::Display::fullscreen ? 0 : 1);
    apply();
    refresh();
}

void SettingsPanel::toggle_vsync()
{
    flip(kVsync);
}

void SettingsPanel::toggle_fps()
{
    flip(kShowFps);
}

void SettingsPanel::next_frame_cap()
{
    const std::vector<int>& caps = tuning.frame_caps;
    if (caps.empty())
        return;
    // Steps to the entry after the stored cap and wraps at the end: with 0, 60, 120, a stored 60
    // gives 120 and 120 gives 0. The position is found by value, so the entries must be distinct:
    // a repeated one would send the round back to its first occurrence.
    auto at = std::find(caps.begin(), caps.end(), stored(kFrameCap, 0));
    // A stored cap that is not offered any more starts the round again.
    const int next = at == caps.end() || at + 1 == caps.end() ? caps.front() : *(at + 1);
    store().set_int(kFrameCap, next);
    apply();
    refresh();
}
} // namespace game

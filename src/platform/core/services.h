// What a world reaches beyond its own scene: the services a run (or a test) makes once and hands
// to each world it builds. Nothing here is process-wide: two worlds on two services objects share
// no settings, records, layers or devices.
//
// It sits in core, below every room, so that each room can name its own service here without
// seeing the others: each service is made on first use by the accessor its room defines
// (Services::analytics() and the data folder in data, layers() in physics), and a program links
// only the rooms whose services it asks for.
#pragma once

#include "platform/core/screen.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform
{
class Analytics;
class Haptics;
class LayerSettings;
class AudioClipLibrary;
class IconSet;
class SettingsStore;

class Services
{
public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The data folder the settings, saves, analytics, log and caches of this run live in: the
    // one set_data_folder() names, else $XDG_DATA_HOME/getaway, else ~/.local/share/getaway.
    // The path has no trailing slash; nothing is created.
    const std::string& data_folder() const;
    // --data-dir; an empty path goes back to the default. Waits for the disk writer first, so
    // that what is on its way into the old folder gets there.
    void set_data_folder(const std::string& path);
    // Creates the folder and its missing parents with mode 0700. Logs and returns false when it
    // cannot.
    bool ensure_data_folder() const;
    // "settings.json" in the data folder: opened on first use, reopened when the folder changes.
    SettingsStore& settings();

    Analytics& analytics();
    Haptics& haptics();
    // The project's physics layers (assets/project.json); names in data resolve against them.
    LayerSettings& layers();
    Screen& screen() { return screen_; }
    // Sound clips by name (audio), and the interface's icons, read on first use (ui).
    AudioClipLibrary& clips();
    IconSet& icons();

private:
    // Shared pointers only because their deleters are fixed where the service is made: this
    // header needs no room's types. Each is owned here alone.
    std::shared_ptr<Analytics> analytics_;
    std::shared_ptr<Haptics> haptics_;
    std::shared_ptr<LayerSettings> layers_;
    std::shared_ptr<AudioClipLibrary> clips_;
    std::shared_ptr<IconSet> icons_;
    std::shared_ptr<SettingsStore> settings_;
    mutable std::string data_folder_; // the default is looked up on first use
    Screen screen_;
};

// The frame number the services stamp on what they record: the running world's frame. Without
// a world (unit tests of the services alone) the frame is the one set here.
void set_services_frame(std::uint64_t frame);
std::uint64_t services_frame();
} // namespace platform

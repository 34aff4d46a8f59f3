// What a world reaches beyond its own scene: the services a run (or a test) makes once and hands
// to each world it builds. Nothing here is process-wide: two worlds on two services objects share
// no settings, records, layers or devices.
//
// It sits in core, below every room, so that each room can name its own service here without
// seeing the others: each service is made on first use by the accessor its room defines
// (Services::analytics() in data, layers() in physics), and a program links only the rooms whose
// services it asks for.
#pragma once

#include "platform/core/screen.h"

#include <cstdint>
#include <memory>

namespace platform
{
class Analytics;
class Haptics;
class LayerSettings;
class AudioClipLibrary;
class IconSet;

class Services
{
public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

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
    Screen screen_;
};

// The frame number the services stamp on what they record: the running world's frame. Without
// a world (unit tests of the services alone) the frame is the one set here.
void set_services_frame(std::uint64_t frame);
std::uint64_t services_frame();
} // namespace platform

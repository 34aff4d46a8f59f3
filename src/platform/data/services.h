// What a world reaches beyond its own scene: the services a run (or a test) makes once and hands
// to each world it builds. Nothing here is process-wide: two worlds on two services objects share
// no settings, records or devices.
#pragma once

#include <cstdint>
#include <memory>

namespace platform
{
class Analytics;
class Haptics;

class Services
{
public:
    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    Analytics& analytics() { return *analytics_; }
    Haptics& haptics() { return *haptics_; }

private:
    // Held by pointer so that every room can name its service without the others' headers.
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<Haptics> haptics_;
};

// The frame number the services stamp on what they record: the running world's frame. Without
// a world (unit tests of the services alone) the frame is the one set here.
void set_services_frame(std::uint64_t frame);
std::uint64_t services_frame();
} // namespace platform

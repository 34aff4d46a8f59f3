// Haptics: a medium pulse and a global on/off switch. Pulses are kept for the report and played
// by a backend: a gamepad rumble through SDL where one is connected, or a recorder in tests.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace platform
{
enum class HapticKind
{
    Medium
};

struct HapticPulse
{
    std::uint64_t frame = 0;
    HapticKind kind = HapticKind::Medium;
    bool delivered = false; // false while the switch is off
};

class HapticsBackend
{
public:
    virtual ~HapticsBackend() = default;
    // True when a device played it.
    virtual bool play(HapticKind kind) = 0;
};

// Rumbles the first connected game controller. It never starts SDL's controller subsystem (the
// input room does), so headless runs and tests get a logged no-op.
std::unique_ptr<HapticsBackend> make_sdl_haptics();

class HapticsRecorder final : public HapticsBackend
{
public:
    bool play(HapticKind kind) override
    {
        played.push_back(kind);
        return true;
    }
    std::vector<HapticKind> played;
};

class Haptics
{
public:
    void pulse(HapticKind kind = HapticKind::Medium);
    void set_enabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }

    const std::vector<HapticPulse>& pulses() const { return pulses_; }
    void clear_pulses() { pulses_.clear(); }
    // {"enabled": bool, "pulses": [{frame, kind, delivered}]} for the report.
    nlohmann::json report_json() const;

    // Null puts the SDL backend back.
    void set_backend(std::unique_ptr<HapticsBackend> backend) { backend_ = std::move(backend); }

private:
    std::unique_ptr<HapticsBackend> backend_;
    std::vector<HapticPulse> pulses_;
    bool enabled_ = true;
};

} // namespace platform

/*
 * Turns pulse requests into rumble on a game controller through SDL, and into JSON for the report.
 * Haptics::pulse records each request first, then hands it to the backend only while the switch is
 * on, creating the SDL backend if none is set. That backend looks up its controller again on each
 * play, so one plugged in or pulled out mid-game is picked up at the next pulse. Its two flags
 * keep a lasting problem from being logged at every pulse.
 */
#include "platform/data/haptics.h"

#include "platform/core/log.h"
#include "platform/core/services.h"

#include <SDL.h>
#include <nlohmann/json.hpp>
#include <string>

namespace platform
{
namespace
{
// The platform's medium impact: half strength on both motors, briefly. A preset of the
// engine, like the phone's own haptic styles; the game only ever asks for "medium".
constexpr Uint16 medium_strength = 0x7fff;
constexpr Uint32 medium_ms = 40;

class SdlHaptics final : public HapticsBackend
{
public:
    // SDL_WasInit is asked because closing a handle after its subsystem has shut down would touch
    // freed memory.
    ~SdlHaptics() override
    {
        // Once SDL has shut its controllers down, the handle is already gone.
        if (pad_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
            SDL_GameControllerClose(pad_);
    }

    bool play(HapticKind) override
    {
        SDL_GameController* pad = connected_pad();
        if (!pad)
        {
            if (!told_missing_)
                log_info("haptics: no game controller connected; pulses are not felt");
            told_missing_ = true;
            return false;
        }
        // Re-armed, so losing the controller later is logged once more.
        told_missing_ = false;
        if (SDL_GameControllerRumble(pad, medium_strength, medium_strength, medium_ms) != 0)
        {
            if (!told_unsupported_)
                log_info(std::string("haptics: the controller cannot rumble: ") + SDL_GetError());
            told_unsupported_ = true;
            return false;
        }
        return true;
    }

private:
    SDL_GameController* connected_pad()
    {
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        {
            pad_ = nullptr; // closed with the subsystem, if it ever ran
            return nullptr;
        }
        if (pad_ && SDL_GameControllerGetAttached(pad_))
            return pad_;
        // The detached handle must be closed before the scan overwrites it, or it would leak.
        if (pad_)
            SDL_GameControllerClose(pad_);
        pad_ = nullptr;
        told_unsupported_ = false;
        for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
            if (SDL_IsGameController(i))
                pad_ = SDL_GameControllerOpen(i);
        return pad_;
    }

    SDL_GameController* pad_ = nullptr;
    bool told_missing_ = false;
    bool told_unsupported_ = false;
};

const char* kind_name(HapticKind)
{
    return "medium";
}
} // namespace

std::unique_ptr<HapticsBackend> make_sdl_haptics()
{
    return std::make_unique<SdlHaptics>();
}

void Haptics::pulse(HapticKind kind)
{
    // `delivered` copies the switch, not the result of play(), so it is true even with no
    // controller connected.
    pulses_.push_back({services_frame(), kind, enabled_});
    if (!enabled_)
        return;
    if (!backend_)
        backend_ = make_sdl_haptics();
    backend_->play(kind);
}

Haptics& Services::haptics()
{
    if (!haptics_)
        haptics_ = std::make_shared<Haptics>();
    return *haptics_;
}

nlohmann::json Haptics::report_json() const
{
    // Made an array explicitly, so that no pulses gives [] and not null.
    nlohmann::json pulses = nlohmann::json::array();
    for (const HapticPulse& p : pulses_)
        pulses.push_back(
            {{"frame", p.frame}, {"kind", kind_name(p.kind)}, {"delivered", p.delivered}});
    return {{"enabled", enabled_}, {"pulses", pulses}};
}
} // namespace platform

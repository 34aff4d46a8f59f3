// TimedRemoval: ends the flight of a loose piece that nothing else removes (a broken helmet): once
// started, its object is gone after `tuning.lifetime` seconds of game time.
#pragma once

#include "platform/core/component.h"

namespace game
{
class TimedRemoval final : public platform::Component
{
public:
    struct Tuning
    {
        using gw_record_tag = void;
        float lifetime = 2; // seconds of game time, like every other broken piece
    };
    Tuning tuning;

    void Begin(); // the piece starts flying now

private:
    bool begun_ = false;
};
} // namespace game

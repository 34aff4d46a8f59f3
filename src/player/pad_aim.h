// PadAim: the game controller in a run. The left stick moves the aim marker (and the aim with it)
// as a drag would; the right trigger is the finger: held it fires, let go it fires the FL power;
// A is a tap, which fires the FL power. While it steers, the menus' focus leaves the pad alone.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace game
{
class PadAim final : public platform::Component
{
public:
    struct Tuning
    {
        using gw_record_tag = void;
        float aim_speed = 0.8f; // of the screen's short side per second at full stick
    };
    Tuning tuning;

private:
    void update() override;
    void on_disable() override;
    bool steering() const;
    platform::vec2 marker_position() const;
    void let_go();

    bool finger_down_ = false; // the trigger holds the pointer
};
} // namespace game

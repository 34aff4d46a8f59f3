// The autoplay bot: plays the game through the same pointer and clicks a player uses, for the
// headless demo (the play command on a machine without a display) and soak runs.
#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <vector>

namespace platform
{
class World;
}

namespace game
{
class DestructionModuleHandler;

class Autoplay
{
public:
    void step(platform::World& world);

private:
    void play_menu(platform::World& world);
    void play_run(platform::World& world);
    bool choose_card(platform::World& world);
    bool click(platform::World& world, const char* name);

    int scene_ = -1;
    // The world's load count when this scene opened: AGAIN reloads the same build index.
    uint64_t scene_load_ = 0;
    double scene_time_ = 0;  // game seconds since this scene opened
    double over_since_ = -1; // scene time at which the run ended
    bool pressed_ = false;
    bool clicked_ = false;
    bool card_tried_ = false; // one press per opening of the card panel
    platform::vec2 pointer_{0, 0};
    std::vector<DestructionModuleHandler*> units_; // this frame's look-up, kept for its capacity
};
} // namespace game

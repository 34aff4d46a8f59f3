// The game's real run scene built in a test's own world, over a fresh data folder of the test's
// own that goes when the test ends.
#pragma once

#include "game_world.h"

#include <string>

struct RunSceneWorld : GameWorld
{
    std::string error; // empty when the run scene loaded

    // `name`: the data folder's tag.
    explicit RunSceneWorld(const std::string& name) : GameWorld(name)
    {
        if (!assets.build_scene_file(world, GW_SOURCE_DIR "/assets/scenes/run.json", errors))
            error = errors.empty() ? "the run scene did not load" : errors[0];
        else
            world.frame(1.0 / 60);
    }
};

// What tests of the game's own templates and scenes stand on: services of the test's own over a
// fresh data folder (see game_data_folder.h) and a world that builds from the game's assets.
#pragma once

#include "game_data_folder.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"

#include <string>
#include <vector>

// A world on the game's assets over its own data folder; the world goes before the folder does.
struct GameWorld
{
    platform::Services services;
    GameDataFolder data_folder;
    platform::World world{services};
    platform::AssetLibrary assets{GW_SOURCE_DIR "/assets"};
    std::vector<std::string> errors;

    explicit GameWorld(const std::string& tag) : data_folder(tag, services)
    {
        platform::install_scene_builder(world, assets);
    }
    // Builds a scene from text, as if from the file `name`; false on a data fault.
    bool load_text(const std::string& text, const std::string& name = "inline.json")
    {
        errors.clear();
        return assets.build_scene_text(world, text, name, errors);
    }
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            world.frame(1.0 / 60);
    }
    std::string first_error() const { return errors.empty() ? "" : errors[0]; }
};

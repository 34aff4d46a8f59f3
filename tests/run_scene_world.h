// The game's real run scene built in a test's own world: the game's assets and layers, and a
// fresh data folder of the test's own that goes when the test ends.
#pragma once

#include "platform/core/world.h"
#include "platform/data/data_folder.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "platform/physics/layer_mask.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct RunSceneWorld
{
    std::string folder;
    std::string error; // empty when the run scene loaded
    std::unique_ptr<platform::World> owned = std::make_unique<platform::World>();
    platform::World& world = *owned; // goes before the data folder does
    platform::AssetLibrary assets{GW_SOURCE_DIR "/assets"};

    // `name`: the data folder's name under the build folder.
    explicit RunSceneWorld(const std::string& name)
        : folder(std::string(GW_BINARY_DIR) + "/" + name)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        platform::set_data_folder(folder);
        platform::settings().open(folder);
        if (!platform::load_project_layers(GW_SOURCE_DIR "/assets/project.json", error))
            return;
        platform::install_scene_builder(world, assets);
        std::vector<std::string> errors;
        if (!assets.build_scene_file(world, GW_SOURCE_DIR "/assets/scenes/run.json", errors))
            error = errors.empty() ? "the run scene did not load" : errors[0];
        else
            world.frame(1.0 / 60);
    }
    ~RunSceneWorld()
    {
        owned.reset();
        platform::set_data_folder("");
        std::filesystem::remove_all(folder);
    }
    RunSceneWorld(const RunSceneWorld&) = delete;
    RunSceneWorld& operator=(const RunSceneWorld&) = delete;
};

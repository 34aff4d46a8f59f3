// What tests of the game's own templates and scenes stand on: a fresh data folder of the test's
// own for the settings and saves the components touch, gone when the test ends; the game's
// physics layers; and a world that builds from the game's assets.
#pragma once

#include "platform/core/world.h"
#include "platform/data/data_folder.h"
#include "platform/data/scene_loader.h"
#include "platform/data/services.h"
#include "platform/data/settings_store.h"
#include "platform/physics/layer_mask.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <vector>

// A folder "gw-<tag>-XXXXXX" under the temp directory, made the data folder and opened for
// settings, with the game's layers loaded. It is removed, and no longer the data folder, when
// this goes.
class GameDataFolder
{
public:
    explicit GameDataFolder(const std::string& tag)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("gw-" + tag + "-XXXXXX")).string();
        path_ = ::mkdtemp(pattern.data());
        platform::set_data_folder(path_);
        platform::settings().open(path_);
        std::string layer_error;
        EXPECT_TRUE(
            platform::load_project_layers(GW_SOURCE_DIR "/assets/project.json", layer_error))
            << layer_error;
    }
    ~GameDataFolder()
    {
        platform::set_data_folder("");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    GameDataFolder(const GameDataFolder&) = delete;
    GameDataFolder& operator=(const GameDataFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A world on the game's assets over its own data folder; the world goes before the folder does.
struct GameWorld
{
    GameDataFolder data_folder;
    platform::Services services;
    platform::World world{services};
    platform::AssetLibrary assets{GW_SOURCE_DIR "/assets"};
    std::vector<std::string> errors;

    explicit GameWorld(const std::string& tag) : data_folder(tag)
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

// What a test that builds the game's own templates needs first: a fresh data folder for the
// settings and saves the components touch, and the game's physics layers.
#pragma once

#include "platform/data/data_folder.h"
#include "platform/data/settings_store.h"
#include "platform/physics/layer_mask.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>

// `tag` names the folder under the temp directory ("gw-<tag>-XXXXXX"); returns its path.
inline std::string open_game_data_folder(const std::string& tag)
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("gw-" + tag + "-XXXXXX")).string();
    std::string folder = ::mkdtemp(pattern.data());
    platform::set_data_folder(folder);
    platform::settings().open(folder);
    std::string layer_error;
    EXPECT_TRUE(platform::load_project_layers(GW_SOURCE_DIR "/assets/project.json", layer_error))
        << layer_error;
    return folder;
}

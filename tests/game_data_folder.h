// A fresh data folder of the test's own for the settings and saves the components touch, gone
// when the test ends, with the game's physics layers loaded into the same services.
#pragma once

#include "platform/core/services.h"
#include "platform/data/disk_writer.h"
#include "platform/physics/layer_mask.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>

// A folder "gw-<tag>-XXXXXX" under the temp directory, made the data folder of `services` (their
// settings store and saves live there), with the game's layers loaded into them. It is removed
// when this goes, after what is on its way into it.
class GameDataFolder
{
public:
    GameDataFolder(const std::string& tag, platform::Services& services)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("gw-" + tag + "-XXXXXX")).string();
        path_ = ::mkdtemp(pattern.data());
        services.set_data_folder(path_);
        std::string layer_error;
        EXPECT_TRUE(platform::load_project_layers(GW_SOURCE_DIR "/assets/project.json",
                                                  services.layers(), layer_error))
            << layer_error;
    }
    ~GameDataFolder()
    {
        platform::disk_writer().flush();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    GameDataFolder(const GameDataFolder&) = delete;
    GameDataFolder& operator=(const GameDataFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

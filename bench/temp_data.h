// A benchmark's own data folder: the settings store and the save file live in a temporary folder
// that is removed afterwards, and the log stays quiet.
#pragma once

#include "platform/core/log.h"
#include "platform/data/data_folder.h"
#include "platform/data/settings_store.h"

#include <filesystem>
#include <string>

struct TempData
{
    std::string folder;
    TempData()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gw-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        platform::set_data_folder(folder);
        platform::settings().open(folder);
        platform::set_log_quiet(true);
    }
    ~TempData()
    {
        platform::set_data_folder("");
        std::filesystem::remove_all(folder);
    }
};

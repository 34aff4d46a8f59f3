// A benchmark's own data folder: the settings store and the save file of the services made on it
// (bench::GameServices(folder)) live in a temporary folder that is removed afterwards, and the
// log stays quiet.
#pragma once

#include "platform/core/log.h"
#include "platform/data/disk_writer.h"

#include <filesystem>
#include <string>

struct TempData
{
    std::string folder;
    TempData()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gw-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        platform::set_log_quiet(true);
    }
    ~TempData()
    {
        platform::disk_writer().flush(); // nothing is on its way into the folder as it goes
        std::filesystem::remove_all(folder);
    }
};

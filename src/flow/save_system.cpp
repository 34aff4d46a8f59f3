#include "flow/save_system.h"

#include "platform/core/log.h"
#include "platform/data/data_folder.h"
#include "platform/data/file_system.h"

#include <cerrno>

namespace game
{
namespace
{
// A save record is a few hundred bytes; anything this large is not one.
constexpr std::size_t max_save_size = 1 << 20;

// The file's bytes, or false with what is wrong with them.
bool read_record(const std::string& path, DataHolder& out, std::string& problem, int& read_error)
{
    std::string bytes;
    read_error = platform::file_system().read(path, max_save_size, bytes);
    if (read_error == EFBIG)
        problem = "larger than " + std::to_string(max_save_size) + " bytes";
    else if (read_error != 0)
        problem = "unreadable: " + platform::error_text(read_error);
    else
        return DataHolder::from_nrbf(bytes, out, problem);
    return false;
}
} // namespace

std::string SaveSystem::gm_path()
{
    return platform::data_folder() + "/gmD";
}
std::string SaveSystem::tutorial_path()
{
    return platform::data_folder() + "/tuD";
}

bool SaveSystem::SaveGMData(const SaveSource& match)
{
    return save(gm_path(), match);
}
std::optional<DataHolder> SaveSystem::LoadGMData(const SaveSource& current)
{
    return load(gm_path(), current);
}
bool SaveSystem::SaveTutorialData(const SaveSource& match)
{
    return save(tutorial_path(), match);
}
std::optional<DataHolder> SaveSystem::LoadTutorialData(const SaveSource& current)
{
    return load(tutorial_path(), current);
}

bool SaveSystem::save(const std::string& path, const SaveSource& match)
{
    if (!platform::ensure_data_folder())
        return false;
    return platform::write_file_atomic(path, match.save_record().to_nrbf());
}

std::optional<DataHolder> SaveSystem::load(const std::string& path, const SaveSource& current)
{
    platform::FileSystem& fs = platform::file_system();
    if (fs.exists(path))
    {
        DataHolder record;
        std::string problem;
        int read_error = 0;
        if (read_record(path, record, problem, read_error) && current.accepts(record, problem))
            return record;
        if (read_error == ENOENT)
        {
            // Gone between the two looks: missing after all.
        }
        else if (std::string aside = platform::keep_aside_as_corrupt(path); aside.empty())
        {
            // Never overwrite a save we could not move aside; play on with the game's own values.
            platform::log_error("save file " + path + " is damaged (" + problem +
                                ") and could not be moved aside; it is left as it is");
            return current.save_record();
        }
        else
            platform::log_error("save file " + path + " is damaged (" + problem +
                                "); kept aside as " + aside +
                                "; starting from the current progress");
    }
    DataHolder fresh = current.save_record();
    if (!save(path, current))
        return fresh; // the write fault is logged; the game goes on with what it has
    DataHolder record;
    std::string problem;
    int read_error = 0;
    if (read_record(path, record, problem, read_error))
        return record;
    platform::log_error("save file " + path + " cannot be read back (" + problem + ")");
    return fresh;
}

std::optional<DataHolder> SaveSystem::peek(const std::string& path)
{
    DataHolder record;
    std::string problem;
    int read_error = 0;
    if (read_record(path, record, problem, read_error))
        return record;
    return std::nullopt;
}
} // namespace game

#include "flow/save_system.h"

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/data/disk_writer.h"
#include "platform/data/file_system.h"
#include "platform/data/notices.h"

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
    read_error = platform::read_file_retrying(path, max_save_size, bytes);
    if (read_error == EFBIG)
        problem = "larger than " + std::to_string(max_save_size) + " bytes";
    else if (read_error != 0)
        problem = "unreadable: " + platform::error_text(read_error);
    else
        return DataHolder::from_nrbf(bytes, out, problem);
    return false;
}
} // namespace

std::string SaveSystem::gm_path(const platform::Services& services)
{
    return services.data_folder() + "/gmD";
}
std::string SaveSystem::tutorial_path(const platform::Services& services)
{
    return services.data_folder() + "/tuD";
}

bool SaveSystem::SaveGMData(const platform::Services& services, const SaveSource& match)
{
    return save(gm_path(services), match);
}
std::optional<DataHolder> SaveSystem::LoadGMData(const platform::Services& services,
                                                 const SaveSource& current)
{
    return load(gm_path(services), current);
}
bool SaveSystem::SaveTutorialData(const platform::Services& services, const SaveSource& match)
{
    return save(tutorial_path(services), match);
}
std::optional<DataHolder> SaveSystem::LoadTutorialData(const platform::Services& services,
                                                       const SaveSource& current)
{
    return load(tutorial_path(services), current);
}

bool SaveSystem::save(const std::string& path, const SaveSource& match)
{
    return platform::disk_writer().submit(path, match.save_record().to_nrbf());
}

std::optional<DataHolder> SaveSystem::load(const std::string& path, const SaveSource& current)
{
    platform::DiskWriter& writer = platform::disk_writer();
    writer.settle(path); // this process's own last save first
    if (writer.held(path))
        return current.save_record(); // unreadable this session; said when it was found
    platform::FileSystem& fs = platform::file_system();
    if (fs.exists(path))
    {
        DataHolder record;
        std::string problem;
        int read_error = 0;
        if (read_record(path, record, problem, read_error) && current.accepts(record, problem))
            return record;
        if (platform::is_read_fault(read_error))
        {
            // It may hold progress that a later launch can read: never write over it.
            writer.hold(path);
            platform::log_error("save file " + path + " cannot be read (" +
                                platform::error_text(read_error) +
                                "); it is left as it is, the game plays from the start and saves "
                                "nothing over it this session");
            platform::post_notice("Your saved progress could not be read: this session starts "
                                  "from the beginning and does not save.");
            return current.save_record();
        }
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
    // A disk fault on the way is logged by the writer; the game goes on with what it has.
    save(path, current);
    return current.save_record();
}

std::optional<DataHolder> SaveSystem::peek(const std::string& path)
{
    platform::disk_writer().settle(path);
    DataHolder record;
    std::string problem;
    int read_error = 0;
    if (read_record(path, record, problem, read_error))
        return record;
    return std::nullopt;
}
} // namespace game

// Read faults on the settings file and the save file: a fault that passes is retried and costs
// nothing; one that stays (or a file we may not read) leaves the file exactly as it is, the game
// runs with defaults, writes nothing over it this session and says so once.
#include "data/support.h"
#include "flow/save_system.h"
#include "platform/core/services.h"
#include "platform/data/disk_writer.h"
#include "platform/data/notices.h"
#include "platform/data/settings_store.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
struct FixedSource final : game::SaveSource
{
    explicit FixedSource(game::DataHolder r) : record(std::move(r)) {}
    game::DataHolder save_record() const override { return record; }
    game::DataHolder record;
};

const FixedSource defaults(game::DataHolder({1, 0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0, 0}, 1, 1,
                                            0));
const FixedSource progress(game::DataHolder({1, 1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0, 0}, 2, 1,
                                            1));

// One file the game reads at start-up: how to write it, open it and change it afterwards.
struct Target
{
    const char* name;
    const char* file;
    std::function<void()> write_progress; // before the session, with no fault
    std::function<bool()> open_has_progress;
    std::function<void()> change; // what the session then saves
};

// The files of the data folder of `services`, as each session finds it.
std::vector<Target> targets(platform::Services& services)
{
    static platform::SettingsStore store;
    return {
        {"settings", "settings.json",
         [&services] {
             store.open(services.data_folder());
             store.set_int("coinCount", 40);
         },
         [&services] {
             store.open(services.data_folder());
             return store.get_int("coinCount") == 40;
         },
         [] { store.set_int("coinCount", 41); }},
        {"save", "gmD", [&services] { game::SaveSystem::SaveGMData(services, progress); },
         [&services] {
             return game::SaveSystem::LoadGMData(services, defaults) == progress.record;
         },
         [&services] { game::SaveSystem::SaveGMData(services, defaults); }},
    };
}

struct Fault
{
    const char* name;
    int error;
    int failures; // -1: every read
    bool progress_kept;
};

constexpr Fault faults[] = {
    {"one transient I/O error", EIO, 1, true},
    {"two transient I/O errors", EIO, 2, true},
    {"persistent I/O error", EIO, -1, false},
    {"permission denied", EACCES, -1, false},
};

TEST(ReadFault, RetriedWhenItPassesLeftAloneWhenItStays)
{
    platform::Services services;
    for (const Target& target : targets(services))
        for (const Fault& fault : faults)
        {
            SCOPED_TRACE(std::string(target.name) + ": " + fault.name);
            test::TempDir dir;
            test::LogCapture log;
            platform::disk_writer().reset();
            platform::clear_notices();
            services.set_data_folder(dir.path());
            target.write_progress();
            const std::string path = dir.file(target.file);
            const std::string before = test::slurp(path);
            {
                test::FaultyFs fs;
                fs.read_error = fault.error;
                fs.read_failures = fault.failures;
                EXPECT_EQ(target.open_has_progress(), fault.progress_kept);
                if (fault.error == EACCES)
                {
                    EXPECT_EQ(fs.reads, 1); // no point asking again
                }
                target.change();
                platform::disk_writer().flush();
            }
            EXPECT_EQ(test::files_in(dir.path()), std::vector<std::string>{target.file});
            if (fault.progress_kept)
            {
                EXPECT_TRUE(log.lines.empty()) << log.lines[0];
                EXPECT_NE(test::slurp(path), before); // the change was saved as usual
                EXPECT_TRUE(platform::notices().empty());
                continue;
            }
            EXPECT_EQ(test::slurp(path), before);
            // Said once, naming the file and the fault, however often the game opens it again.
            target.open_has_progress();
            target.change();
            EXPECT_EQ(test::slurp(path), before);
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find(path + " cannot be read"), std::string::npos)
                << log.lines[0];
            EXPECT_NE(log.lines[0].find(platform::error_text(fault.error)), std::string::npos);
            EXPECT_EQ(platform::notices().size(), 1u);
            // The next session reads it whole again.
            platform::disk_writer().reset();
            EXPECT_TRUE(target.open_has_progress());
        }
    platform::clear_notices();
}
} // namespace

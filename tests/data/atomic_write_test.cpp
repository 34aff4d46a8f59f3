// Faults at every step of an atomic write, for the raw writer, the settings store and the save
// file (both written on the disk writer's thread): after a restart each reads back byte for byte
// as the old or the new version.
#include "data/support.h"
#include "flow/save_system.h"
#include "platform/core/services.h"
#include "platform/data/disk_writer.h"
#include "platform/data/settings_store.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{
using test::FaultyFs;
using test::Step;

// Stands in for the running game as a source of saves, handing out a record chosen by the test so
// that the saved bytes are known beforehand.
struct FixedSource final : game::SaveSource
{
    explicit FixedSource(game::DataHolder r) : record(std::move(r)) {}
    game::DataHolder save_record() const override { return record; }
    game::DataHolder record;
};

// The two records must differ, or the tests could not tell which version survived. They differ in
// the first and fourth lists and in the first and last numbers.
const game::DataHolder old_record({1, 0, 0}, {1, 0}, {0, 0}, {0, 0, 0}, 1, 1, 0);
const game::DataHolder new_record({1, 1, 0}, {1, 0}, {0, 0}, {0, 1, 0}, 2, 1, 1);

// One thing that is saved atomically: how to write its old and new versions and where it lives.
struct Target
{
    const char* name;
    std::string file;
    // The exact file contents expected after each write; the checks compare whole files, not
    // parsed values.
    std::string old_bytes, new_bytes;
    // Each takes the folder to write in and returns true only when the write has succeeded,
    // including the part done on the writer's thread.
    std::function<bool(const std::string&dir)> write_old, write_new;
};

// The writers outlive this function, so their lambdas capture by value; a reference to a local
// would dangle by the time a test calls them.
std::vector<Target> targets()
{
    platform::SettingValues old_values{{"coinCount", 5}}, new_values{{"coinCount", 6}};
    auto store_write = [](int coins) {
        return [coins](const std::string& dir) {
            platform::SettingsStore store;
            store.open(dir);
            // Accepting a value and getting it to disk are separate results: set_int queues the
            // write, and flush waits for the writer's thread and reports how it went.
            return store.set_int("coinCount", coins) && platform::disk_writer().flush();
        };
    };
    auto save_write = [](const game::DataHolder& record) {
        return [record](const std::string& dir) {
            platform::Services services;
            services.set_data_folder(dir);
            return game::SaveSystem::SaveGMData(services, FixedSource(record)) &&
                   platform::disk_writer().flush();
        };
    };
    const std::string old_raw = "the old version\n";
    const std::string new_raw = "the new version, long enough for several writes\n";
    return {
        {"raw file", "file.bin", old_raw, new_raw,
         [=](const std::string& dir) {
             return platform::write_file_atomic(dir + "/file.bin", old_raw);
         },
         [=](const std::string& dir) {
             // The new text is 48 bytes, so chunks of 8 make six writes, each a separate place for
             // a fault.
             return platform::write_file_atomic(dir + "/file.bin", new_raw, {.chunk_size = 8});
         }},
        {"settings store", "settings.json", platform::format_settings(old_values),
         platform::format_settings(new_values), store_write(5), store_write(6)},
        {"save file", "gmD", old_record.to_nrbf(), new_record.to_nrbf(), save_write(old_record),
         save_write(new_record)},
    };
}

// The steps a clean write of `target` takes.
std::vector<Step> clean_steps(const Target& target)
{
    test::TempDir dir;
    // The old version is written before FaultyFs exists, so the recorded steps belong to the new
    // write alone. The fault tests also start from an old file, which keeps their step numbers in
    // line with this list.
    EXPECT_TRUE(target.write_old(dir.path()));
    FaultyFs fs;
    EXPECT_TRUE(target.write_new(dir.path()));
    return fs.steps;
}

class AtomicWrite : public ::testing::Test
{
protected:
    test::LogCapture log;
};

TEST_F(AtomicWrite, FailureOrKillAtEveryStepLeavesOldOrNewVersion)
{
    for (const Target& target : targets())
    {
        std::vector<Step> steps = clean_steps(target);
        // Guards against an empty or short recording, with which the loop below would pass while
        // testing little or nothing.
        ASSERT_GE(steps.size(), 7u) << target.name;
        for (int at = 0; at < static_cast<int>(steps.size()); ++at)
        {
            // After a failure the writer still runs and can tidy up; after a kill it cannot, so
            // the checks below differ.
            for (bool kill : {false, true})
            {
                SCOPED_TRACE(std::string(target.name) + ": " + (kill ? "kill" : "failure") +
                             " at step " + std::to_string(at) + " (" + step_name(steps[at]) + ")");
                test::TempDir dir;
                const std::string path = dir.file(target.file);
                ASSERT_TRUE(target.write_old(dir.path()));
                bool written = false;
                {
                    // Lives just for this block: the faults end with it, and the checks and the
                    // second write run on the normal file system.
                    FaultyFs fs;
                    fs.fault_at = at;
                    fs.kill = kill;
                    written = target.write_new(dir.path());
                }
                // Restart: only what reached the disk counts.
                const bool renamed = steps[at] == Step::SyncDir;
                // False even when the fault hits the folder sync. By then the rename has put the
                // new version in place, so a failed write may still leave new bytes.
                EXPECT_FALSE(written);
                EXPECT_EQ(test::slurp(path), renamed ? target.new_bytes : target.old_bytes);
                if (!kill)
                {
                    // A plain failure must remove its temporary file. After a kill one may remain,
                    // and the next write has to clear it.
                    EXPECT_EQ(test::files_in(dir.path()), std::vector<std::string>{target.file});
                }
                // The next write recovers, leftover temporary or not.
                EXPECT_TRUE(target.write_new(dir.path()));
                EXPECT_EQ(test::slurp(path), target.new_bytes);
                EXPECT_EQ(test::files_in(dir.path()), std::vector<std::string>{target.file});
            }
        }
    }
    // No reload saw a damaged file.
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
}

struct DiskFault
{
    const char* name;
    Step step;
    int error;
    bool short_write_first = false; // the first write lands half, the fault hits the retry
};

// Each row fails at or before the rename, so the old file must survive in all of them.
constexpr DiskFault disk_faults[] = {
    {"no space", Step::Write, ENOSPC},
    {"I/O error on write", Step::Write, EIO},
    {"I/O error on sync", Step::Sync, EIO},
    {"permission denied", Step::Create, EACCES},
    {"read-only folder", Step::Create, EROFS},
    {"short write, then no space", Step::Write, ENOSPC, true},
    {"failed rename", Step::Rename, EXDEV},
};

TEST_F(AtomicWrite, DiskFaultLogsOneLineKeepsOldFileAndNextWriteRetries)
{
    for (const Target& target : targets())
    {
        std::vector<Step> steps = clean_steps(target);
        for (const DiskFault& fault : disk_faults)
        {
            SCOPED_TRACE(std::string(target.name) + ": " + fault.name);
            test::TempDir dir;
            const std::string path = dir.file(target.file);
            ASSERT_TRUE(target.write_old(dir.path()));
            log.lines.clear();
            {
                FaultyFs fs;
                // Finds the first occurrence of the step in a clean run, so a write fault hits the
                // first chunk.
                int at = static_cast<int>(std::find(steps.begin(), steps.end(), fault.step) -
                                          steps.begin());
                // The short write takes the step found and the fault moves to the one after it. If
                // the first write is step 1, half of it lands there and the retry for the rest
                // fails at step 2.
                if (fault.short_write_first)
                    fs.short_write_at = at++;
                fs.fault_at = at;
                fs.error = fault.error;
                EXPECT_FALSE(target.write_new(dir.path()));
            }
            // Fatal, because the lines below index the first entry. The log was cleared after the
            // old version was written, so this line comes from the failed write.
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find(path), std::string::npos) << log.lines[0];
            EXPECT_NE(log.lines[0].find(platform::error_text(fault.error)), std::string::npos)
                << log.lines[0];
            EXPECT_EQ(test::slurp(path), target.old_bytes);
            EXPECT_EQ(test::files_in(dir.path()), std::vector<std::string>{target.file});
            EXPECT_TRUE(target.write_new(dir.path()));
            EXPECT_EQ(test::slurp(path), target.new_bytes);
        }
    }
}

TEST_F(AtomicWrite, ShortWritesAreCompleted)
{
    test::TempDir dir;
    FaultyFs fs;
    // Cuts the first of the 30-byte writes short, so its remainder must be written before the next
    // chunk for the 100 bytes to come out whole.
    fs.short_write_at = 1;
    const std::string bytes(100, 'x');
    EXPECT_TRUE(platform::write_file_atomic(dir.file("f"), bytes, {.chunk_size = 30}));
    EXPECT_EQ(test::slurp(dir.file("f")), bytes);
    // A short write that is completed is normal operation, so it must not be logged.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(AtomicWrite, StoreKeepsPlayingThroughAFaultAndSavesTheValueNextTime)
{
    test::TempDir dir;
    platform::SettingsStore store;
    store.open(dir.path());
    ASSERT_TRUE(store.set_int("coinCount", 5));
    {
        FaultyFs fs;
        fs.fault_at = 1; // the write
        fs.error = ENOSPC;
        // The result is not checked here because the disk error arises later, on the writer's
        // thread, and is reported by flush.
        store.set_int("coinCount", 6);
        EXPECT_FALSE(platform::disk_writer().flush());
        EXPECT_EQ(store.get_int("coinCount"), 6);
    }
    // Setting another key is enough to save the 6 as well, because the file is written with all of
    // the store's values.
    EXPECT_TRUE(store.set_int("volume", 1));
    // A second store starts without the first one's memory, so the 6 it finds must have been
    // saved.
    platform::SettingsStore reopened;
    reopened.open(dir.path());
    EXPECT_EQ(reopened.get_int("coinCount"), 6);
    EXPECT_EQ(reopened.get_int("volume"), 1);
}
} // namespace

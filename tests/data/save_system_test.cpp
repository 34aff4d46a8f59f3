// SaveSystem on "/gmD" and "/tuD": first launch, damaged files kept aside, disk faults.
#include "data/support.h"
#include "flow/save_system.h"
#include "platform/core/services.h"
#include "platform/data/disk_writer.h"

#include <gtest/gtest.h>

namespace
{
using game::DataHolder;
using game::SaveSystem;

// Hands the save system one unchanging record, so a test can compare what was loaded or written
// with the same object.
struct FixedSource final : game::SaveSource
{
    explicit FixedSource(DataHolder r) : record(std::move(r)) {}
    DataHolder save_record() const override { return record; }
    DataHolder record;
};

// The controller's values at the start of a new game.
const FixedSource controller(DataHolder({1, 0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0, 0}, 1, 1, 0));
// Differs from the controller's record in both lists that hold an extra 1 and in two of the
// closing numbers, so an equality check shows which of the two was loaded.
const DataHolder progress({1, 1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0, 0}, 2, 1, 3);

class SaveSystemTest : public ::testing::Test
{
protected:
    // Only the path is set here; the folder itself is not created. The body runs after the members
    // are built, so dir already has its path.
    SaveSystemTest() { services.set_data_folder(dir.path() + "/getaway"); }
    test::TempDir dir;
    platform::Services services;
    test::LogCapture log;
};

TEST_F(SaveSystemTest, FirstLaunchWritesTheControllersRecordAndLoadsIt)
{
    const std::string path = dir.path() + "/getaway/gmD";
    EXPECT_EQ(SaveSystem::gm_path(services), path);
    // Must come before the load, which creates the file. A missing file peeks as nullopt and, as
    // the empty log shows, is not reported as damage.
    EXPECT_EQ(SaveSystem::peek(path), std::nullopt);
    EXPECT_EQ(SaveSystem::LoadGMData(services, controller), controller.record);
    EXPECT_EQ(test::slurp(path), controller.record.to_nrbf());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SaveSystemTest, SavedProgressLoadsOverTheControllersValues)
{
    // The save goes first, so the load finds a file and the controller's record, its fallback,
    // goes unused.
    ASSERT_TRUE(SaveSystem::SaveGMData(services, FixedSource(progress)));
    EXPECT_EQ(SaveSystem::LoadGMData(services, controller), progress);
    EXPECT_EQ(SaveSystem::peek(SaveSystem::gm_path(services)), progress);
    // The tutorial's record is a file of its own.
    EXPECT_EQ(SaveSystem::LoadTutorialData(services, controller), controller.record);
    EXPECT_EQ(SaveSystem::tutorial_path(services), dir.path() + "/getaway/tuD");
    ASSERT_TRUE(SaveSystem::SaveTutorialData(services, FixedSource(progress)));
    EXPECT_EQ(SaveSystem::LoadTutorialData(services, controller), progress);
}

TEST_F(SaveSystemTest, UnreadableSaveIsKeptAsideReportedAndRebuilt)
{
    std::string other_type = progress.to_nrbf();
    // Both names have ten characters, so the length stored before the string stays right and the
    // type name is the only thing wrong.
    other_type.replace(other_type.find("DataHolder"), 10, "OtherClass");
    // The last case is 1,048,577 bytes, one more than 1 MiB.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated", progress.to_nrbf().substr(0, 300)},
        {"garbage", "this is not a save file"},
        {"another type", other_type},
        {"too large", std::string((1 << 20) + 1, '\0')},
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        // A new folder for each case means the .corrupt file read below can come only from this
        // case.
        test::TempDir folder;
        services.set_data_folder(folder.path());
        const std::string path = folder.file("gmD");
        test::spit(path, bytes);
        // The fixture's log is shared by all cases; without this the count of one line below would
        // include earlier ones.
        log.lines.clear();
        EXPECT_EQ(SaveSystem::peek(path), std::nullopt);
        EXPECT_EQ(SaveSystem::LoadGMData(services, controller), controller.record);
        EXPECT_EQ(test::slurp(path + ".corrupt"), bytes);
        EXPECT_EQ(test::slurp(path), controller.record.to_nrbf());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(path + " is damaged"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(path + ".corrupt"), std::string::npos) << log.lines[0];
    }
}

TEST_F(SaveSystemTest, DamagedSaveThatCannotMoveIsLeftAlone)
{
    // The fixture sets just a path, so the folder has to exist before the damaged file can be put
    // in it.
    ASSERT_TRUE(services.ensure_data_folder());
    test::spit(SaveSystem::gm_path(services), "damaged");
    test::FaultyFs fs;
    fs.fail_every = static_cast<int>(test::Step::Rename);
    fs.error = EROFS;
    // With every rename failing, the load still returns the controller's record, but it does not
    // write it over the file it could not move.
    EXPECT_EQ(SaveSystem::LoadGMData(services, controller), controller.record);
    EXPECT_EQ(test::slurp(SaveSystem::gm_path(services)), "damaged");
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(SaveSystemTest, FullDiskOnFirstLaunchPlaysOnWithTheControllersValues)
{
    test::FaultyFs fs;
    fs.fail_every = static_cast<int>(test::Step::Write);
    fs.error = ENOSPC;
    EXPECT_EQ(SaveSystem::LoadGMData(services, controller), controller.record);
    // The load has returned usable values although the record could not be written; flush is where
    // the failure shows as a result.
    EXPECT_FALSE(platform::disk_writer().flush());
    EXPECT_FALSE(std::filesystem::exists(SaveSystem::gm_path(services)));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("No space left"), std::string::npos);
}
} // namespace

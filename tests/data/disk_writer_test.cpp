// The disk writer: the game thread never waits for a write, newer content waiting for a slow disk
// replaces older, and a second game on one data folder saves nothing there.
#include "data/support.h"
#include "platform/data/disk_writer.h"
#include "platform/data/settings_store.h"
#include "scenario/game_run.h"

#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace
{
TEST(DiskWriter, ChangesWhileTheDiskIsSlowAreCoalescedAndNeverWaitedFor)
{
    test::TempDir dir;
    platform::SettingsStore store;
    store.open(dir.path());
    std::atomic<bool> release{false};
    std::atomic<int> creates{0};
    const std::uint64_t before = platform::disk_writer().writes();
    {
        test::FaultyFs fs;
        fs.before_create = [&] {
            ++creates;
            while (!release)
                std::this_thread::yield(); // a disk that takes its time
        };
        store.set_int("coinCount", 1);
        while (creates == 0)
            std::this_thread::yield(); // the first write has begun and is stuck
        // The game goes on while the disk is busy.
        for (int coins = 2; coins <= 500; ++coins)
            ASSERT_TRUE(store.set_int("coinCount", coins));
        release = true;
        EXPECT_TRUE(platform::disk_writer().flush());
    }
    EXPECT_EQ(platform::disk_writer().writes() - before, 2u); // the stuck one, then the newest
    platform::SettingsStore reopened;
    reopened.open(dir.path());
    EXPECT_EQ(reopened.get_int("coinCount"), 500);
}

TEST(DiskWriter, ASecondGameOnOneDataFolderSaysSoAndSavesNothing)
{
    const std::string dir = scenario::temp_dir("second_game");
    const std::string data = dir + "/data";
    std::filesystem::create_directories(data);
    const std::string settings = "{\"int\": {\"coinCount\": 7}}\n";
    test::spit(data + "/settings.json", settings);
    // The first game: this test, holding the folder's lock as a running game does.
    int first = ::open((data + "/" + platform::folder_lock_name).c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(first, 0);
    ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
    const std::string cmd = std::string(GW_BINARY_DIR) + "/getaway --headless --frames 30 " +
                            "--data-dir " + data + " --report " + dir + "/report.json > " + dir +
                            "/out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    ::close(first);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::slurp(dir + "/out.txt");
    nlohmann::json report = nlohmann::json::parse(test::slurp(dir + "/report.json"));
    int said = 0;
    for (const auto& line : report["log"])
        said += line["text"].get<std::string>().find("in use by another running game") !=
                std::string::npos;
    EXPECT_EQ(said, 1) << report["log"].dump();
    // It played with what it read, and left the first game's files alone.
    EXPECT_EQ(report["settings"]["coinCount"], 7);
    EXPECT_EQ(test::slurp(data + "/settings.json"), settings);
    EXPECT_FALSE(std::filesystem::exists(data + "/gmD"));
}
} // namespace

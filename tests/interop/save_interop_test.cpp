// The save file against the real .NET binary formatter (mono): it reads our files, we read its
// files, and we write the same bytes it writes. The peer is compiled here with mcs.
#include "data/support.h"
#include "flow/data_holder.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
using game::DataHolder;

struct Output
{
    int status = -1;
    std::string text;
};

Output run(const std::string& command)
{
    Output out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.text.append(buffer, n);
    out.status = ::pclose(pipe);
    return out;
}

std::string quote(const std::string& s)
{
    return "'" + s + "'";
} // our own fixed paths only

std::string join(const std::vector<int>& list)
{
    std::string out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out += (i ? "," : "") + std::to_string(list[i]);
    return out;
}

// The peer's FIELDS argument: the seven fields separated by ';'.
std::string fields_text(const DataHolder& d)
{
    return join(d.weaponUnlockData) + ";" + join(d.flPowerUnlockData) + ";" +
           join(d.flPowerUnlockIndicationData) + ";" + join(d.weaponUnlockIndicationData) + ";" +
           std::to_string(d.weaponUnlockNumber) + ";" + std::to_string(d.flPowerUnlockNumber) +
           ";" + std::to_string(d.rewardUnlockNumber);
}

// What the peer prints for a record it read.
std::string printed(const DataHolder& d)
{
    return "weaponUnlockData=" + join(d.weaponUnlockData) +
           "\nflPowerUnlockData=" + join(d.flPowerUnlockData) +
           "\nflPowerUnlockIndicationData=" + join(d.flPowerUnlockIndicationData) +
           "\nweaponUnlockIndicationData=" + join(d.weaponUnlockIndicationData) +
           "\nweaponUnlockNumber=" + std::to_string(d.weaponUnlockNumber) +
           "\nflPowerUnlockNumber=" + std::to_string(d.flPowerUnlockNumber) +
           "\nrewardUnlockNumber=" + std::to_string(d.rewardUnlockNumber) + "\n";
}

const DataHolder records[] = {
    {{1, 0, 0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0, 0, 0}, 1, 1, 0}, // a new game
    {{1, 1, 1, 0, 1, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0, 1, 0, 0}, 5, 2, 9},
    {{}, {}, {}, {}, 0, 0, 0},
    {{}, {1}, {}, {0, 1}, -1, 2147483647, -2147483647 - 1},
    {std::vector<int>(300, 1), std::vector<int>(17, 0), {2, 3, 5, 7, 11}, {-5}, 300, 17, 64},
    // Empty lists between others: the formatter's ids for the shared empty array.
    {{}, {1}, {}, {0, 1}, 0, 0, 0},
    {{1}, {}, {2}, {}, 0, 0, 0},
    {{}, {}, {1}, {}, 0, 0, 0},
};

class SaveInterop : public ::testing::Test
{
protected:
    // The library name .NET records is the peer assembly's own name, so it is built as
    // "Assembly-CSharp": the name our writer records.
    // Test processes run in parallel: each builds in a folder of its own, then moves the
    // program into place in one rename.
    static void SetUpTestSuite()
    {
        if (run("command -v mcs && command -v mono").status != 0)
            return;
        const std::string own = peer_dir() + "/build-" + std::to_string(::getpid());
        std::filesystem::create_directories(own);
        Output built = run("mcs -nologo -out:" + quote(own + "/Assembly-CSharp.exe") + " " +
                           quote(GW_SOURCE_DIR "/tests/interop/peer/SavePeer.cs"));
        build_log() = built.text;
        std::error_code error;
        if (built.status == 0)
            std::filesystem::rename(own + "/Assembly-CSharp.exe", peer(), error);
        std::filesystem::remove_all(own);
        ready() = built.status == 0 && !error;
        if (error)
            build_log() += error.message();
    }

    void SetUp() override
    {
        if (run("command -v mcs").status != 0)
            GTEST_SKIP() << "mcs (mono-mcs) is not installed";
        ASSERT_TRUE(ready()) << "the C# peer did not build:\n" << build_log();
    }

    static std::string peer_dir() { return GW_BINARY_DIR "/interop"; }
    static std::string peer() { return peer_dir() + "/Assembly-CSharp.exe"; }
    static bool& ready()
    {
        static bool built = false;
        return built;
    }
    static std::string& build_log()
    {
        static std::string text;
        return text;
    }
    Output peer_run(const std::string& args) { return run("mono " + quote(peer()) + " " + args); }

    test::TempDir dir;
};

TEST_F(SaveInterop, DotNetReadsOurFiles)
{
    for (const DataHolder& record : records)
    {
        SCOPED_TRACE(fields_text(record));
        const std::string file = dir.file("ours.bin");
        test::spit(file, record.to_nrbf());
        Output read = peer_run("read " + quote(file));
        ASSERT_EQ(read.status, 0) << read.text;
        EXPECT_EQ(read.text, printed(record));
    }
}

TEST_F(SaveInterop, WeReadDotNetFiles)
{
    for (const char* mode : {"write", "write-grown"}) // grown lists have _items past _size
    {
        for (const DataHolder& record : records)
        {
            SCOPED_TRACE(std::string(mode) + " " + fields_text(record));
            const std::string file = dir.file("theirs.bin");
            Output written =
                peer_run(std::string(mode) + " " + quote(file) + " " + quote(fields_text(record)));
            ASSERT_EQ(written.status, 0) << written.text;
            DataHolder read;
            std::string error;
            ASSERT_TRUE(DataHolder::from_nrbf(test::slurp(file), read, error)) << error;
            EXPECT_EQ(read, record);
        }
    }
}

TEST_F(SaveInterop, WeWriteTheBytesDotNetWrites)
{
    std::vector<DataHolder> cases(std::begin(records), std::end(records));
    // Every pattern of empty and filled lists: the formatter's ids depend on it.
    for (int pattern = 0; pattern < 16; ++pattern)
    {
        DataHolder d;
        std::vector<int>* lists[] = {&d.weaponUnlockData, &d.flPowerUnlockData,
                                     &d.flPowerUnlockIndicationData, &d.weaponUnlockIndicationData};
        for (int i = 0; i < 4; ++i)
            if (pattern & (1 << i))
                *lists[i] = {i, 1};
        cases.push_back(d);
    }
    for (const DataHolder& record : cases)
    {
        SCOPED_TRACE(fields_text(record));
        const std::string file = dir.file("theirs.bin");
        Output written = peer_run("write " + quote(file) + " " + quote(fields_text(record)));
        ASSERT_EQ(written.status, 0) << written.text;
        EXPECT_EQ(record.to_nrbf(game::save_library_name), test::slurp(file));
    }
}
} // namespace

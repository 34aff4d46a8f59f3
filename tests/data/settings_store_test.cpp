// The settings store: typed values that survive a restart, defaults, and damaged files kept aside.
#include "data/support.h"
#include "platform/core/services.h"
#include "platform/data/settings_store.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace
{
using platform::SettingsStore;

TEST(SettingsStore, ValuesSurviveAReopenExactly)
{
    test::TempDir dir;
    // Chosen for values that a text format easily loses: a fraction with no exact binary form, the
    // sign of zero, both ends of the range and the infinities, for which JSON has no number.
    const float floats[] = {0.1f,
                            61.5f,
                            -0.0f,
                            1e-45f, // the smallest denormal
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    const std::int32_t ints[] = {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
    const std::string texts[] = {"", "Rex", "quote \" and backslash \\",
                                 "caf\xc3\xa9 \xf0\x9f\x9a\x97"};
    {
        // This store is gone before the next one opens the folder, so the values read below must
        // come from the file.
        SettingsStore store;
        store.open(dir.path());
        for (std::size_t i = 0; i < std::size(floats); ++i)
            ASSERT_TRUE(store.set_float("f" + std::to_string(i), floats[i]));
        for (std::size_t i = 0; i < std::size(ints); ++i)
            ASSERT_TRUE(store.set_int("i" + std::to_string(i), ints[i]));
        for (std::size_t i = 0; i < std::size(texts); ++i)
            ASSERT_TRUE(store.set_string("t" + std::to_string(i), texts[i]));
        // Kept out of the list above because NaN may come back with other bits, which the byte
        // comparison would reject.
        ASSERT_TRUE(store.set_float("nan", std::numeric_limits<float>::quiet_NaN()));
    }
    SettingsStore store;
    store.open(dir.path());
    for (std::size_t i = 0; i < std::size(floats); ++i)
    {
        float read = store.get_float("f" + std::to_string(i));
        // Compares bytes because == treats -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&read, &floats[i], sizeof read), 0) << floats[i];
    }
    for (std::size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(store.get_int("i" + std::to_string(i)), ints[i]);
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(store.get_string("t" + std::to_string(i)), texts[i]);
    EXPECT_TRUE(std::isnan(store.get_float("nan")));
}

TEST(SettingsStore, FileIsReadableJsonWithTypedSections)
{
    test::TempDir dir;
    SettingsStore store;
    store.open(dir.path());
    store.set_int("coinCount", 12);
    store.set_float("BestTime", 0.1f);
    store.set_string("AiName", "Rex");
    const std::string text = test::slurp(dir.file("settings.json"));
    EXPECT_NE(text.find("\"coinCount\": 12"), std::string::npos) << text;
    // The newline right after 0.1 shows that the number ends there. Written as a widened double,
    // the same float would read 0.10000000149011612.
    EXPECT_NE(text.find("\"BestTime\": 0.1\n"), std::string::npos) << text;
    // On disk the keys are grouped by type, which lets a later read tell an int from a float.
    // to_json() below drops the groups and gives one flat object.
    EXPECT_EQ(
        nlohmann::json::parse(text),
        nlohmann::json::parse(
            R"({"int": {"coinCount": 12}, "float": {"BestTime": 0.1}, "text": {"AiName": "Rex"}})"));
    EXPECT_EQ(store.to_json(),
              nlohmann::json::parse(R"({"coinCount": 12, "BestTime": 0.1, "AiName": "Rex"})"));
}

TEST(SettingsStore, MissingOrOtherTypeReadsAsDefault)
{
    test::TempDir dir;
    SettingsStore store;
    store.open(dir.path());
    EXPECT_FALSE(store.has_key("AiName"));
    EXPECT_EQ(store.get_int("coinCount"), 0);
    EXPECT_EQ(store.get_float("BestTime"), 0.0f);
    EXPECT_EQ(store.get_string("AiName"), "");
    store.set_float("BestTime", 3.5f);
    EXPECT_TRUE(store.has_key("BestTime"));
    // A stored value is not converted: 3.5 asked for as an int gives the default 0, not 3.
    EXPECT_EQ(store.get_int("BestTime"), 0);
    EXPECT_EQ(store.get_string("BestTime"), "");
    store.set_int("BestTime", 4); // a key holds one value: the last written, of its type
    EXPECT_EQ(store.get_int("BestTime"), 4);
    EXPECT_EQ(store.get_float("BestTime"), 0.0f);
    // Writing the key as an int replaced the float entry; two entries here would mean the old type
    // was still stored.
    EXPECT_EQ(store.all().size(), 1u);
}

TEST(SettingsStore, InvalidUtf8TextIsStillSaved)
{
    test::TempDir dir;
    SettingsStore store;
    store.open(dir.path());
    // The byte 0xff cannot occur in UTF-8, and JSON text must be valid Unicode. The save still
    // succeeds, at the price of that one byte.
    EXPECT_TRUE(store.set_string("AiName", "bad \xff byte"));
    SettingsStore reopened;
    reopened.open(dir.path());
    EXPECT_EQ(reopened.get_string("AiName"), "bad \xef\xbf\xbd byte"); // the replacement character
}

// One fault anywhere rejects the whole file: the store keeps none of its values, moves the bytes
// aside unchanged and logs one line with both paths.
TEST(SettingsStore, DamagedFileIsKeptAsideReportedAndTheStoreStartsEmpty)
{
    // The number cases sit just past the limits: 2147483648 is one above the largest 32-bit int,
    // -2147483649 one below the smallest, and 1e39 is over the float limit of about 3.4e38. The
    // garbage case passes its length, 4, because its first byte is zero and would otherwise end
    // the string at once. The last file is one byte over the size limit.
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"truncated", R"({"int": {"coinCount": 1)"},
        {"binary garbage", std::string("\x00\x01\xfe\xff", 4)},
        {"not an object", "[1, 2]"},
        {"unknown section", R"({"bool": {"a": true}})"},
        {"section not an object", R"({"int": [1]})"},
        {"float in the int section", R"({"int": {"coinCount": 1.5}})"},
        {"int out of range", R"({"int": {"coinCount": 2147483648}})"},
        {"negative int out of range", R"({"int": {"coinCount": -2147483649}})"},
        {"huge unsigned", R"({"int": {"coinCount": 18446744073709551615}})"},
        {"float out of range", R"({"float": {"BestTime": 1e39}})"},
        {"bad float word", R"({"float": {"BestTime": "fast"}})"},
        {"text not a string", R"({"text": {"AiName": 3}})"},
        {"key in two sections", R"({"int": {"a": 1}, "text": {"a": "x"}})"},
        {"too large", std::string(platform::settings_max_file_size + 1, ' ')},
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        test::TempDir dir;
        const std::string path = dir.file("settings.json");
        test::spit(path, bytes);
        // Made inside the loop, so the count of one line belongs to this case alone.
        test::LogCapture log;
        SettingsStore store;
        store.open(dir.path());
        EXPECT_TRUE(store.all().empty());
        EXPECT_EQ(test::slurp(path + ".corrupt"), bytes);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(path + " is damaged"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(path + ".corrupt"), std::string::npos) << log.lines[0];
        // After the damage is set aside the store must be able to save again. The exact file list
        // also shows that no temporary file is left behind.
        EXPECT_TRUE(store.set_int("volume", 1));
        EXPECT_EQ(test::files_in(dir.path()),
                  (std::vector<std::string>{"settings.json", "settings.json.corrupt"}));
    }
}

TEST(SettingsStore, AnEarlierDamagedFileIsNeverOverwritten)
{
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    test::LogCapture log;
    for (const char* bytes : {"first", "second", "third"})
    {
        test::spit(path, bytes);
        // Opening is enough to move the damaged file; nothing is set, and the temporary store is
        // gone before the next file is written.
        SettingsStore().open(dir.path());
    }
    EXPECT_EQ(test::slurp(path + ".corrupt"), "first");
    // The first copy takes the plain .corrupt name. Later ones get a number, starting at 2, before
    // the ending, so all three survive.
    EXPECT_EQ(test::slurp(dir.file("settings.json.2.corrupt")), "second");
    EXPECT_EQ(test::slurp(dir.file("settings.json.3.corrupt")), "third");
}

TEST(SettingsStore, DamagedFileThatCannotMoveIsNotOverwritten)
{
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    test::spit(path, "damaged");
    test::LogCapture log;
    SettingsStore store;
    {
        // The renames fail only inside this scope; once it ends, the same store can try again.
        test::FaultyFs fs;
        fs.fail_every = static_cast<int>(test::Step::Rename);
        fs.error = EROFS;
        store.open(dir.path());
        // False means the value did not reach the disk. The store still keeps it in memory, as the
        // read after this scope shows.
        EXPECT_FALSE(store.set_int("volume", 1));
        EXPECT_EQ(test::slurp(path), "damaged");
    }
    EXPECT_EQ(store.get_int("volume"), 1);
    EXPECT_TRUE(store.set_int("coinCount", 3)); // moved aside now, then saved with both values
    EXPECT_EQ(test::slurp(path + ".corrupt"), "damaged");
    // A second store sees only what is on disk, so this proves that the value from the failed save
    // was written along with the new one.
    SettingsStore reopened;
    reopened.open(dir.path());
    EXPECT_EQ(reopened.get_int("volume"), 1);
    EXPECT_EQ(reopened.get_int("coinCount"), 3);
}

TEST(SettingsStore, ServicesStoreFollowsItsDataFolderAndNoOther)
{
    test::TempDir first, second;
    platform::Services services, others;
    // The trailing slash is deliberate: the file must still land directly in the first folder.
    services.set_data_folder(first.path() + "/");
    others.set_data_folder(second.path());
    services.settings().set_int("coinCount", 7);
    EXPECT_EQ(test::files_in(first.path()), std::vector<std::string>{"settings.json"});
    // The key was set through the other Services object, so finding it here would mean the two
    // share a store.
    EXPECT_FALSE(others.settings().has_key("coinCount"));
    others.settings().set_int("coinCount", 2);
    EXPECT_EQ(services.settings().get_int("coinCount"), 7);
    // Changing the folder drops the values in memory and reads the new folder's file: 7 gives way
    // to the 2 saved there by others.
    services.set_data_folder(second.path());
    EXPECT_EQ(services.settings().get_int("coinCount"), 2);
    // The same folder, now without the slash, still holds the 7, so the switch neither lost nor
    // mixed the values.
    services.set_data_folder(first.path());
    EXPECT_EQ(services.settings().get_int("coinCount"), 7);
}
} // namespace

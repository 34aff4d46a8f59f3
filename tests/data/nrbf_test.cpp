// The save record in the .NET binary format: bytes as the .NET formatter writes them, records in
// any order it may use, and a clear rejection of everything else.
#include "data/support.h"
#include "flow/data_holder.h"

#include <gtest/gtest.h>

namespace
{
using game::DataHolder;

const std::string mono_files = GW_SOURCE_DIR "/tests/fuzz/corpus/nrbf/";

TEST(Nrbf, WritesTheBytesTheDotNetFormatterWrites)
{
    // Both files were written by the .NET formatter under mono from lists built from arrays.
    struct Case
    {
        const char* file;
        DataHolder record;
    } cases[] = {
        {"mono_new_game.bin", {{1, 0, 0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0, 0, 0}, 1, 1, 0}},
        {"mono_empty_lists.bin", {{}, {}, {}, {}, 0, 0, 0}}, // one shared empty array
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(c.record.to_nrbf(), test::slurp(mono_files + c.file));
    }
}

// Only the first _size items belong to the list; the spare slots behind them must not turn up in
// the record. mono_mixed.bin holds the extremes of Int32 both in a list and in the plain numbers.
TEST(Nrbf, ReadsDotNetFilesWithGrownLists)
{
    // Lists grown by Add: _items is longer than _size, and _version is not 0.
    struct Case
    {
        const char* file;
        DataHolder record;
    } cases[] = {
        {"mono_grown.bin", {{1, 1, 0, 1, 0}, {1, 1, 1}, {0, 0, 1}, {0, 0, 0, 1, 0}, 4, 3, 7}},
        {"mono_mixed.bin",
         {{-1, 2147483647, -2147483647 - 1}, {}, {5}, {}, -7, 2147483647, -2147483647 - 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        DataHolder read;
        std::string error;
        ASSERT_TRUE(DataHolder::from_nrbf(test::slurp(mono_files + c.file), read, error)) << error;
        EXPECT_EQ(read, c.record);
    }
}

TEST(Nrbf, RoundTripsRecords)
{
    const DataHolder cases[] = {
        {},
        {{1}, {0}, {1}, {0}, 1, 1, 0},
        {std::vector<int>(1000, 7), {}, {3, -3}, {}, -1, 0, 2147483647},
    };
    for (const DataHolder& record : cases)
    {
        DataHolder read;
        std::string error;
        ASSERT_TRUE(DataHolder::from_nrbf(record.to_nrbf("Any, Version=1.2.3.4"), read, error))
            << error;
        EXPECT_EQ(read, record);
    }
}

// Hand-built streams, to put records in other orders and to break one thing at a time.
struct Nrbf
{
    std::string b;
    // Returns the same object, as the other appenders do, so a stream is written as one chain.
    Nrbf& u8(int v)
    {
        b.push_back(static_cast<char>(v));
        return *this;
    }
    // Low byte first: 0x7fffffff becomes ff ff ff 7f. The 64-bit parameter takes both negative ids
    // and unsigned lengths such as 0xfffffffb, and the unsigned cast before the shift makes -1
    // come out as ff ff ff ff.
    Nrbf& i32(std::int64_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<int>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xff));
        return *this;
    }
    Nrbf& str(std::string_view s)
    {
        // The format stores a string length seven bits to a byte, the high bit meaning that more
        // follow, so this single byte is right only up to 127 characters.
        u8(static_cast<int>(s.size())); // short strings only
        b += s;
        return *this;
    }
    Nrbf& raw(const std::string& bytes)
    {
        b += bytes;
        return *this;
    }
    Nrbf& header(int root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    // Class records name their library by this id. holder() names 2, so another id here leaves its
    // library unknown.
    Nrbf& library(int id = 2) { return u8(12).i32(id).str("Some.Library, Version=9.9.9.9"); }
    // Record type 9 stands for an object by its id; the object may come earlier or later in the
    // stream.
    static std::string ref(int id) { return Nrbf().u8(9).i32(id).b; }
    // DataHolder with `values` already encoded: four list values, then three Int32s.
    Nrbf& holder(int id, const std::vector<std::string>& lists,
                 std::vector<int> numbers = {1, 2, 3}, const char* name = "DataHolder",
                 int last_type = 8)
    {
        const char* members[] = {
            "weaponUnlockData",           "flPowerUnlockData",  "flPowerUnlockIndicationData",
            "weaponUnlockIndicationData", "weaponUnlockNumber", "flPowerUnlockNumber",
            "rewardUnlockNumber"};
        u8(5).i32(id).str(name).i32(7);
        for (const char* m : members)
            str(m);
        // One type byte for each member: 3 for a system class, here the four lists, and 0 for a
        // primitive, here the three numbers.
        u8(3).u8(3).u8(3).u8(3).u8(0).u8(0).u8(0);
        for (int i = 0; i < 4; ++i)
            str("System.Collections.Generic.List`1[[System.Int32, mscorlib]]");
        // Type details follow in member order: 8 is Int32, so a last_type of 9 gives
        // rewardUnlockNumber another type. The closing 2 is the library id.
        u8(8).u8(8).u8(last_type).i32(2);
        // List values go in as raw bytes, so a caller can pass a reference, a null record or a
        // whole list in place.
        for (const std::string& l : lists)
            raw(l);
        for (int n : numbers)
            i32(n);
        return *this;
    }
    static std::string list(int id, int items, int size, int element = 8)
    {
        Nrbf n;
        n.u8(4).i32(id).str("System.Collections.Generic.List`1[[System.Int32, mscorlib]]").i32(3);
        // _items is typed 7, a primitive array whose element type follows the type bytes; _size
        // and _version are Int32. Changing element describes a list of something else.
        n.str("_items").str("_size").str("_version").u8(7).u8(0).u8(0).u8(element).u8(8).u8(8);
        // An items id of 0 writes the null record 0a in place of a reference. size is written as
        // given, with no check against the array, so a test can make the two disagree.
        n.raw(items ? ref(items) : std::string(1, '\x0a')).i32(size).i32(0);
        return n.b;
    }
    static std::string list_with_id(int id, int meta, int items, int size)
    {
        // Record type 1 carries no member names or types; it borrows them from the object whose id
        // is meta, so that object has to come earlier in the stream.
        return Nrbf().u8(1).i32(id).i32(meta).raw(ref(items)).i32(size).i32(0).b;
    }
    // Without a length the real count is written; a value from 0 up replaces it. 0xfffffffb is
    // positive in 64 bits, so it counts as given and lands in the stream as the bytes of -5.
    static std::string array(int id, std::vector<int> v, std::int64_t length = -1, int element = 8)
    {
        Nrbf n;
        n.u8(15)
            .i32(id)
            .i32(length >= 0 ? length : static_cast<std::int64_t>(v.size()))
            .u8(element);
        for (int x : v)
            n.i32(x);
        return n.b;
    }
    Nrbf& end() { return u8(11); }
};

const std::vector<std::string> four_refs = {Nrbf::ref(3), Nrbf::ref(4), Nrbf::ref(5), Nrbf::ref(6)};
// List 3 describes the class and 4 to 6 borrow that description, so it must stay first. Lists 3
// and 6 share array 7, {1, 2, 3, 4}: size 2 gives {1, 2} and size 3 gives {1, 2, 3}. List 5 points
// at array 8 with size 0 and is empty.
const std::string lists = Nrbf::list(3, 7, 2) + Nrbf::list_with_id(4, 3, 8, 1) +
                          Nrbf::list_with_id(5, 3, 8, 0) + Nrbf::list_with_id(6, 3, 7, 3);
const std::string arrays = Nrbf::array(7, {1, 2, 3, 4}) + Nrbf::array(8, {9});
const DataHolder expected({1, 2}, {9}, {}, {1, 2, 3}, 1, 2, 3);

// Cutting the length of list(3, 7, 2) off the front of lists leaves lists 4 to 6, which is how a
// case moves or replaces list 3 alone. The rejection cases below do the same.
TEST(Nrbf, AcceptsRecordsInAnyValidOrder)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        DataHolder record = expected;
    } cases[] = {
        {"as written", Nrbf().header().library().holder(1, four_refs).raw(lists + arrays).end().b},
        {"arrays first",
         Nrbf().header().library().raw(arrays).holder(1, four_refs).raw(lists).end().b},
        {"lists first", Nrbf().header().library().raw(arrays + lists).holder(1, four_refs).end().b},
        {"root id not 1",
         Nrbf().header(40).library().holder(40, four_refs).raw(lists + arrays).end().b},
        {"list written in place",
         Nrbf()
             .header()
             .library()
             .holder(1, {Nrbf::list(3, 7, 2), four_refs[1], four_refs[2], four_refs[3]})
             .raw(lists.substr(Nrbf::list(3, 7, 2).size()) + arrays)
             .end()
             .b},
        {"one list in every member",
         Nrbf()
             .header()
             .library()
             .holder(1, {four_refs[0], four_refs[0], four_refs[0], four_refs[0]})
             .raw(Nrbf::list(3, 7, 2) + Nrbf::array(7, {1, 2, 3, 4}))
             .end()
             .b,
         DataHolder({1, 2}, {1, 2}, {1, 2}, {1, 2}, 1, 2, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DataHolder read;
        std::string error;
        ASSERT_TRUE(DataHolder::from_nrbf(c.bytes, read, error)) << error;
        EXPECT_EQ(read, c.record);
    }
}

TEST(Nrbf, RejectsEverythingElseWithAMessage)
{
    // Wraps the parts under test in a well-formed header, library and end record, so that a case
    // changes only the list values, the records after the holder or the numbers.
    auto file = [](std::vector<std::string> holder_lists, std::string rest,
                   std::vector<int> numbers = {1, 2, 3}) {
        return Nrbf().header().library().holder(1, holder_lists, numbers).raw(rest).end().b;
    };
    std::string nested; // Object members holding objects, twenty deep
    // Each Box has one member of type 2, Object, and its value is the next Box written straight
    // after, so the reader goes one level deeper each time.
    for (int i = 0; i < 20; ++i)
        nested += Nrbf().u8(5).i32(100 + i).str("Box").i32(1).str("inner").u8(2).i32(2).b;
    nested += std::string(1, '\x0a');
    // The two long string lengths differ in their last byte. Four ff bytes give 28 set bits; 07
    // adds three more for 2147483647, a valid length the data cannot fill, while 7f adds seven and
    // leaves the Int32 range.
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "truncated"},
        {"not a stream", "PK\x03\x04 zip file", "not a .NET binary stream"},
        {"other version", Nrbf().u8(0).i32(1).i32(-1).i32(2).i32(0).end().b, "format version"},
        {"another class",
         Nrbf()
             .header()
             .library()
             .holder(1, four_refs, {1, 2, 3}, "Settings")
             .raw(lists + arrays)
             .end()
             .b,
         "not DataHolder"},
        {"a number of another type",
         Nrbf().header().library().holder(1, four_refs, {1, 2, 3}, "DataHolder", 9).b, "not Int32"},
        {"root missing",
         Nrbf().header(50).library().holder(1, four_refs).raw(lists + arrays).end().b,
         "does not hold"},
        {"size past the array",
         file(four_refs, Nrbf::list(3, 7, 5) + lists.substr(Nrbf::list(3, 7, 2).size()) + arrays),
         "outside its array"},
        {"negative size",
         file(four_refs, Nrbf::list(3, 7, -1) + lists.substr(Nrbf::list(3, 7, 2).size()) + arrays),
         "outside its array"},
        {"huge array length", file(four_refs, lists + Nrbf::array(7, {1}, 0x7fffffff)),
         "does not fit"},
        {"negative array length", file(four_refs, lists + Nrbf::array(7, {}, 0xfffffffbLL)),
         "does not fit"},
        {"huge string",
         Nrbf().header().u8(12).i32(2).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x07).b,
         "runs past the end"},
        {"overlong string length", Nrbf().header().u8(12).i32(2).raw("\xff\xff\xff\xff\x7f").b,
         "out of range"},
        {"dangling reference",
         file({four_refs[0], four_refs[1], four_refs[2], Nrbf::ref(60)}, lists + arrays),
         "does not hold"},
        {"repeated id", file(four_refs, lists + Nrbf::array(7, {1, 2, 3, 4}) + Nrbf::array(7, {9})),
         "appears twice"},
        {"repeated library", Nrbf().header().library().library().b, "appears twice"},
        {"unknown library", Nrbf().header().library(9).holder(1, four_refs).b, "unknown library"},
        {"class never described", file(four_refs, Nrbf::list_with_id(3, 50, 7, 0)),
         "has not been described"},
        {"null list",
         file({std::string(1, '\x0a'), four_refs[1], four_refs[2], four_refs[3]}, lists + arrays),
         "weaponUnlockData is null"},
        {"null items",
         file(four_refs, Nrbf::list(3, 0, 0) + lists.substr(Nrbf::list(3, 7, 2).size()) + arrays),
         "_items is null"},
        {"list is an array",
         file({Nrbf::ref(7), four_refs[1], four_refs[2], four_refs[3]}, lists + arrays),
         "not a List<Int32>"},
        {"items is a list",
         file(four_refs, Nrbf::list(3, 4, 0) + lists.substr(Nrbf::list(3, 7, 2).size()) + arrays),
         "not an Int32 array"},
        {"array of another type", file(four_refs, lists + Nrbf::array(7, {1, 2, 3, 4}, -1, 9)),
         "element type"},
        {"list of another type", file(four_refs, Nrbf::list(3, 7, 2, 9)), "wrong type"},
        {"unknown record", file(four_refs, lists + arrays + std::string(1, '\x06')),
         "unexpected record type"},
        {"data after the end", file(four_refs, lists + arrays) + "x", "after the end"},
        {"unused object", file(four_refs, lists + arrays + Nrbf::array(77, {})),
         "not part of the record"},
        {"nested too deep", file(four_refs, lists + arrays + nested), "nested too deep"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DataHolder read;
        std::string error;
        EXPECT_FALSE(DataHolder::from_nrbf(c.bytes, read, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.rfind("at byte ", 0), 0u) << error;
        // A failed load must leave the record at its defaults, with nothing kept from what was
        // read before the fault.
        EXPECT_EQ(read, DataHolder());
    }
}

TEST(Nrbf, RejectsEveryTruncation)
{
    const std::string bytes = DataHolder({1, 0, 1}, {}, {1}, {}, 1, 2, 3).to_nrbf();
    // n stops short of the full size, so even the stream lacking just its last byte has to fail.
    for (std::size_t n = 0; n < bytes.size(); ++n)
    {
        DataHolder read;
        std::string error;
        EXPECT_FALSE(DataHolder::from_nrbf(bytes.substr(0, n), read, error)) << n;
        EXPECT_FALSE(error.empty());
    }
}
} // namespace

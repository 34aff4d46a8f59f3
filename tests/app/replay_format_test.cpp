// The replay file: what is written reads back whole, and anything damaged is refused with a
// message saying what is wrong.
#include "platform/app/replay_format.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
using namespace platform;
using K = ReplayEvent::Kind;

// Builds the one good recording that every test here starts from. It fills each header field that
// the tests compare and holds an event of each kind used here, so a field lost in writing or
// reading shows up as a difference.
Replay sample()
{
    Replay r;
    r.header.build_version = "1.0";
    r.header.build_commit = "abc";
    // The largest 64-bit value, 2^64 - 1. A seed that passed through a signed integer or a double
    // on its way to the file would not come back equal.
    r.header.seed = 18446744073709551615ull;
    r.header.scene = 2;
    r.header.autoplay = true;
    r.header.windowed = true;
    r.header.width = 800;
    r.header.height = 600;
    r.header.settings = R"({"int": {"coinCount": 3}})";
    // The explicit length 7 is needed because the data starts with a zero byte: built from the
    // bare literal, the string would end there and be empty.
    r.header.files = {{"gmD", std::string("\0\1\2save", 7)}};
    ReplayFrame a;
    a.dt = 1.0 / 60;
    a.hash = 0x1234;
    a.events = {{K::Screen, 640, 480, "", false},
                {K::PointerDown, 10.5f, 20, "", false},
                {K::PointerMove, 11, 21, "", false},
                {K::PointerUp, 12, 22, "", false},
                {K::Stick, -0.5f, 1, "", false},
                {K::Focus, 0, 0, "", true},
                {K::Key, 0, 0, "F11", true},
                {K::Call, 0, 0, R"({"call":"GameManager.Pause","arg":null})", false}};
    ReplayFrame b;
    b.dt = 2.5; // a window run's slow first frame: the frame loop clamps it, the file keeps it
    b.hash = 0xfeed;
    r.frames = {a, b};
    r.paths = {"/Fight", "/Fight/PlayerCar"};
    // The first number of each pair is an index into `paths`, so 0 means /Fight and 1 means
    // /Fight/PlayerCar.
    r.checkpoints = {{1, {{0, 7}, {1, 8}}}};
    return r;
}

// Writes the records one after another in the order a finished recording has them. It takes
// exactly two frames and one checkpoint, as sample() makes them; a Replay with fewer would be
// indexed out of range.
std::string encode(const Replay& r)
{
    std::string out;
    encode_replay_start(r.header, out);
    encode_replay_frame(r.frames[0], out);
    encode_replay_frame(r.frames[1], out);
    encode_replay_paths(r.paths, out);
    encode_replay_objects(r.checkpoints[0], out);
    encode_replay_end(r.frames.size(), out);
    return out;
}

TEST(ReplayFormat, ReadsBackWhatWasWritten)
{
    const Replay want = sample();
    Replay got;
    std::string error;
    ASSERT_TRUE(parse_replay(encode(want), got, error)) << error;
    EXPECT_EQ(got.header.seed, want.header.seed);
    EXPECT_EQ(got.header.scene, 2);
    EXPECT_TRUE(got.header.autoplay && got.header.windowed);
    EXPECT_EQ(got.header.width, 800);
    EXPECT_EQ(got.header.settings, want.header.settings);
    EXPECT_EQ(got.header.files, want.header.files);
    ASSERT_EQ(got.frames.size(), 2u);
    EXPECT_EQ(got.frames[0].events, want.frames[0].events);
    EXPECT_EQ(got.frames[1].hash, 0xfeedu);
    EXPECT_EQ(got.paths, want.paths);
    ASSERT_EQ(got.checkpoints.size(), 1u);
    EXPECT_EQ(got.checkpoints[0].objects, want.checkpoints[0].objects);
}

TEST(ReplayFormat, EveryCutOfAGoodFileIsRefused)
{
    const std::string good = encode(sample());
    // Stops one short of the full size, since the whole file is the one length that must parse.
    // Length 0, the empty file, is among the cuts.
    for (size_t n = 0; n < good.size(); ++n)
    {
        Replay r;
        std::string error;
        EXPECT_FALSE(parse_replay(std::string_view(good).substr(0, n), r, error)) << n;
        EXPECT_FALSE(error.empty()) << n;
    }
    Replay r;
    std::string error;
    // The end mark and its frame count take the last 9 bytes. With just those gone both frames are
    // still whole, so the message has to name frame 1 as the last one read.
    EXPECT_FALSE(parse_replay(good.substr(0, good.size() - 9), r, error));
    EXPECT_NE(error.find("truncated after frame 1: no end mark"), std::string::npos) << error;
}

TEST(ReplayFormat, DamageIsNamed)
{
    const std::string good = encode(sample());
    uint32_t header_size = 0;
    std::memcpy(&header_size, good.data() + 12, 4);
    // The version is at byte 8, the header's size at byte 12 and the header itself at byte 16, so
    // the first frame's record starts right after 16 plus that size.
    const size_t first_frame = 16 + header_size;
    // Overwrites bytes in place and keeps the length, so all later offsets still hold and each
    // case carries a single fault.
    auto patched = [&](size_t at, std::string bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // Faults in a value are made by encoding a bad Replay, which keeps the sizes in the file
    // consistent. Faults in the raw bytes are made with patched().
    Replay bad_name = sample();
    bad_name.header.files = {{"../gmD", "x"}};
    Replay bad_size = sample();
    bad_size.header.width = 8;
    Replay bad_path = sample();
    bad_path.checkpoints[0].objects[1].first = 5;
    Replay bad_dt = sample();
    bad_dt.frames[0].dt = std::nan("");
    struct Case
    {
        std::string bytes, message;
    };
    const Case cases[] = {
        {"", "not a replay file"},
        {"GIF89a garbage garbage", "not a replay file"},
        {patched(8, std::string("\5\0\0\0", 4)), "version 5 is not supported (this build reads 4)"},
        {patched(8, std::string("\3\0\0\0", 4)),
         "version 3 is not supported (this build reads 4; the older file's state hashes are made "
         "another way: record the run again)"},
        {patched(16, "\xff\xff"), "header: not valid CBOR"},
        {encode(bad_name), "\"../gmD\" is not a plain file name"},
        {encode(bad_size), "header: \"width\" 8 is outside 16 to 16384"},
        {encode(bad_path), "path number 5 of only 2"},
        {encode(bad_dt), "frame 0: dt"},
        {patched(first_frame + 21, "\x09"), "frame 0: unknown event kind 9"},
        {patched(first_frame, "Z"), "unknown record at byte"},
        {good + "x", "1 bytes after it"},
        {patched(good.size() - 8, std::string("\3", 1)), "it counts 3 frames, the file holds 2"},
    };
    for (const Case& c : cases)
    {
        Replay r;
        std::string error;
        EXPECT_FALSE(parse_replay(c.bytes, r, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
} // namespace

// The replay file as pure functions: a recorded run's header, each frame's real dt, input events
// and state hash, and now and then every object's hash. Binary, versioned:
//   "GWREPLAY" u32 version, u32 length + the header as CBOR, then records, each a tag byte:
//   'F' frame: f64 dt, u64 hash, u32 count, events; 'P' new object paths: u32 count, texts;
//   'O' object hashes: u64 frame, u32 count, (u32 path number, u64 hash)...; 'E' end: u64 frames.
// Numbers are little-endian, texts a u32 length and their bytes. The reader refuses anything
// else with a message naming what is wrong and where.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform
{
inline constexpr uint32_t kReplayVersion = 4; // 4: materials and fixed values feed kept hashes

struct ReplayHeader
{
    std::string build_version, build_commit;
    uint64_t seed = 1;
    int scene = 0;
    bool autoplay = false;
    bool windowed = false;
    double dt = 1.0 / 60.0; // the headless frame time the run was asked for
    int width = 1280, height = 720;
    std::string settings;                                   // the settings file as the run began
    std::vector<std::pair<std::string, std::string>> files; // data-folder files: name, bytes
};

struct ReplayEvent
{
    enum class Kind : uint8_t
    {
        // The input layer's events, in its order: the pointer where it is after the event, a
        // key's name and edge, the game controller's stick, the window's focus.
        PointerDown, // x, y
        PointerMove, // x, y
        PointerUp,   // x, y
        Key,         // text, down
        Stick,       // x, y
        Focus,       // down
        Call,        // text: the input-script step, as JSON
        Screen,      // x, y: the screen's new size in pixels
    };
    Kind kind = Kind::PointerMove;
    float x = 0, y = 0;
    std::string text;
    bool down = false;
    bool operator==(const ReplayEvent&) const = default;
};

struct ReplayFrame
{
    double dt = 0;
    uint64_t hash = 0;
    std::vector<ReplayEvent> events;
};

struct ReplayObjects
{
    uint64_t frame = 0;
    std::vector<std::pair<uint32_t, uint64_t>> objects; // path number, hash; scene order
};

struct Replay
{
    ReplayHeader header;
    std::vector<ReplayFrame> frames;
    std::vector<std::string> paths; // numbered in order of first use
    std::vector<ReplayObjects> checkpoints;
};

// [SECTION] Writing, one piece at a time (a recording grows as the run goes)
void encode_replay_start(const ReplayHeader& header, std::string& out);
void encode_replay_frame(const ReplayFrame& frame, std::string& out);
void encode_replay_paths(const std::vector<std::string>& new_paths, std::string& out);
void encode_replay_objects(const ReplayObjects& objects, std::string& out);
void encode_replay_end(uint64_t frames, std::string& out);

// [SECTION] Reading
// False with a message naming what is wrong (the record and frame it is in); `out` is then
// left incomplete.
bool parse_replay(std::string_view bytes, Replay& out, std::string& error);
} // namespace platform

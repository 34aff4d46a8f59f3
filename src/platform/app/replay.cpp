/*
 * Records a run to a file and plays it back while checking that the world's state stays the same.
 * The recorder is opened, attached, called around each frame and finished; input events and script
 * calls gather in one pending frame, which is closed with its time step and state hash. Checkpoint
 * frames add a hash for each object. The player sets the screen, feeds the frame's events and
 * compares the hash afterwards; at a difference it goes on to the next object hashes to name the
 * object.
 */
#include "platform/app/replay.h"

#include "platform/app/script.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/settings_format.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace platform
{
namespace
{
// Files of the data folder that no run reads back: its own log, the lock, the analytics sink.
bool read_at_start(const std::string& name)
{
    return name != settings_file_name && name != "getaway.log" && name != "getaway.lock" &&
           name != "analytics.jsonl" && name[0] != '.';
}
// 16 MiB; a larger file is left out of the snapshot without a message.
constexpr uintmax_t kMaxDataFile = 16u << 20;

std::string hex(uint64_t v)
{
    char b[24];
    // Zero-padded to 16 digits so that hashes line up: 255 becomes 00000000000000ff.
    std::snprintf(b, sizeof b, "%016" PRIx64, v);
    return b;
}

ReplayEvent from_input(const InputEvent& e)
{
    ReplayEvent r;
    // Holds only while both enums number the input kinds alike; the player casts back the same
    // way.
    r.kind = static_cast<ReplayEvent::Kind>(e.kind);
    r.x = e.position.x;
    r.y = e.position.y;
    r.text = e.key;
    r.down = e.down;
    return r;
}
static_assert(static_cast<int>(InputEvent::Kind::Focus) ==
                  static_cast<int>(ReplayEvent::Kind::Focus),
              "the file's event kinds start with the input layer's");
} // namespace

void snapshot_data_folder(const std::string& folder, ReplayHeader& header)
{
    // With an error code, a folder that cannot be opened yields no entries instead of throwing. A
    // failed file_size returns the largest value, so such a file drops out at the size test.
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && read_at_start(entry.path().filename().string()) &&
            entry.file_size(ec) <= kMaxDataFile)
            files.push_back(entry.path());
    // Directory order is unspecified; sorting gives the same folder the same header.
    std::sort(files.begin(), files.end());
    for (const auto& p : files)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream bytes;
        // Streaming an empty file sets the fail bit of bytes, not of in, so the file is kept with
        // empty content. One that could not be opened leaves in failed and is skipped.
        bytes << in.rdbuf();
        if (in)
            header.files.emplace_back(p.filename().string(), bytes.str());
    }
}

// [SECTION] Recording
ReplayRecorder::ReplayRecorder() = default;
ReplayRecorder::~ReplayRecorder()
{
    if (file_)
        std::fclose(file_);
    // The observer is shared by all scripts and its lambda holds this recorder's address, so it
    // must not outlive the recorder.
    InputScript::set_call_observer({});
}

bool ReplayRecorder::open(const std::string& path, const ReplayHeader& header, std::string& error)
{
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
    {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    screen_w_ = header.width;
    screen_h_ = header.height;
    encode_replay_start(header, buffer_);
    flush_buffer();
    // On a failed write the comma expression fills in error and yields false.
    return !write_failed_ || (error = "cannot write the recording " + path, false);
}

void ReplayRecorder::attach(World& world)
{
    // Input events and script calls go into the same list, so playback keeps their order relative
    // to each other.
    world.input().set_recorder(
        [this](const InputEvent& e) { frame_.events.push_back(from_input(e)); });
    InputScript::set_call_observer(
        [this](const std::string& what, const std::string& object, const nlohmann::json& arg) {
            nlohmann::json step = {{"call", what}, {"arg", arg}};
            if (!object.empty())
                step["object"] = object;
            ReplayEvent e;
            e.kind = ReplayEvent::Kind::Call;
            // Invalid UTF-8 in an argument is written as the replacement character, where the
            // default handler would throw.
            e.text = step.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            frame_.events.push_back(std::move(e));
        });
}

void ReplayRecorder::before_frame(const World& world)
{
    const Screen& screen = world.services().screen();
    // The size is compared with the last one recorded, at first the header's, so an unchanged
    // screen adds no event.
    if (screen.width == screen_w_ && screen.height == screen_h_)
        return;
    screen_w_ = screen.width;
    screen_h_ = screen.height;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Screen;
    e.x = static_cast<float>(screen_w_);
    e.y = static_cast<float>(screen_h_);
    // Put ahead of events already gathered, matching playback, where the screen is set before the
    // rest is fed.
    frame_.events.insert(frame_.events.begin(), std::move(e));
}

void ReplayRecorder::after_frame(World& world, double dt)
{
    frame_.dt = dt;
    // frames_ is still the number of the frame just run; it goes up only after the checkpoint has
    // used it. Frame 0 is therefore a checkpoint.
    const bool checkpoint = frames_ % kCheckpointEvery == 0;
    frame_.hash = hash_world_state(world, checkpoint ? &objects_ : nullptr);
    encode_replay_frame(frame_, buffer_);
    frame_.events.clear();
    if (checkpoint)
        write_objects(world);
    ++frames_;
    // Frames collect in memory until 65536 bytes are waiting, which spares a write each frame.
    if (buffer_.size() >= (1u << 16))
        flush_buffer();
}

void ReplayRecorder::write_objects(World& world)
{
    // At a checkpoint the frame's hashing has already filled objects_. The call from finish
    // arrives with the list empty and hashes here.
    if (objects_.empty() && last_checkpoint_ != frames_)
        hash_world_state(world, &objects_);
    ReplayObjects o;
    o.frame = frames_;
    o.objects.reserve(objects_.size());
    new_paths_.clear();
    for (const ObjectHash& h : objects_)
    {
        // The map's size before insertion is the next free number, and a known path keeps the one
        // it has. If the first checkpoint numbers two paths 0 and 1, a third path seen later
        // becomes 2 and is the only one written then.
        auto [it, added] = path_numbers_.try_emplace(h.object->path(),
                                                     static_cast<uint32_t>(path_numbers_.size()));
        if (added)
            new_paths_.push_back(it->first);
        o.objects.emplace_back(it->second, h.hash);
    }
    // New paths go out before the object hashes that refer to them by number.
    if (!new_paths_.empty())
        encode_replay_paths(new_paths_, buffer_);
    encode_replay_objects(o, buffer_);
    objects_.clear();
    last_checkpoint_ = frames_;
}

bool ReplayRecorder::finish(World& world, std::string& error)
{
    // Nothing was opened, or finish has already run; both count as success.
    if (!file_)
        return true;
    // The last frame's objects, unless it was a checkpoint: a mismatch after the last
    // checkpoint can still name its object.
    if (frames_ > 0 && last_checkpoint_ != frames_ - 1)
    {
        --frames_; // the hashes are of the last frame that ran
        write_objects(world);
        ++frames_;
    }
    encode_replay_end(frames_, buffer_);
    flush_buffer();
    // stdio may hold back data until the close, so a full disk can show up only here.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    world.input().set_recorder({});
    InputScript::set_call_observer({});
    if (write_failed_ || !closed)
    {
        error = "cannot write the recording " + path_ + " (disk full or gone?)";
        return false;
    }
    log_info("recording: " + std::to_string(frames_) + " frames written to " + path_);
    return true;
}

void ReplayRecorder::flush_buffer()
{
    // A failed write is remembered and the buffer dropped all the same, so the run goes on without
    // piling up memory and finish reports the failure.
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        write_failed_ = true;
    buffer_.clear();
}

// [SECTION] Playing back
bool ReplayPlayer::load(const std::string& path, std::string& error)
{
    path_ = path;
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = "--replay " + path + ": cannot read the file";
        return false;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string why;
    if (!parse_replay(bytes.str(), replay_, why))
    {
        error = "--replay " + path + ": " + why;
        return false;
    }
    // Maps a frame number to its place in the checkpoint list, so after_frame can tell at once
    // whether object hashes exist for a frame.
    for (size_t i = 0; i < replay_.checkpoints.size(); ++i)
        checkpoint_at_[replay_.checkpoints[i].frame] = i;
    screen_w_ = replay_.header.width;
    screen_h_ = replay_.header.height;
    return true;
}

// The frame must be below frames(), as the index is not checked. A recorded size stays in force
// over later frames until another Screen event replaces it.
void ReplayPlayer::before_frame(World& world, uint64_t frame)
{
    for (const ReplayEvent& e : replay_.frames[frame].events)
        if (e.kind == ReplayEvent::Kind::Screen)
        {
            screen_w_ = static_cast<int>(e.x);
            screen_h_ = static_cast<int>(e.y);
        }
    // The game sees the recorded screen, whatever a replay's own window does meanwhile.
    Screen& screen = world.services().screen();
    screen.width = screen_w_;
    screen.height = screen_h_;
}

void ReplayPlayer::feed(World& world, uint64_t frame)
{
    Input& input = world.input();
    for (const ReplayEvent& e : replay_.frames[frame].events)
    {
        // before_frame has already applied it.
        if (e.kind == ReplayEvent::Kind::Screen)
            continue;
        if (e.kind == ReplayEvent::Kind::Call)
        {
            const nlohmann::json step = nlohmann::json::parse(e.text);
            std::string error;
            // A call that fails becomes a fault of the world, and the frame's remaining events are
            // still fed.
            if (!call_by_name(world, step.value("call", std::string()),
                              step.value("object", std::string()),
                              step.value("arg", nlohmann::json()), error))
                world.add_fault("replay: call " + step.value("call", std::string()) + ": " + error);
            continue;
        }
        InputEvent in;
        // Screen and Call were handled above, so the kind left is one the input layer has too.
        in.kind = static_cast<InputEvent::Kind>(e.kind);
        in.position = vec2(e.x, e.y);
        in.key = e.text;
        in.down = e.down;
        input.feed(in);
    }
}

// Returns false when playback should stop. If the hash first differs at frame 130 and the next
// object hashes are at frame 200, play goes on through 199 and stops at 200 with the object named.
bool ReplayPlayer::after_frame(World& world, uint64_t frame)
{
    auto checkpoint = checkpoint_at_.find(frame);
    std::vector<ObjectHash>* objects = checkpoint != checkpoint_at_.end() ? &objects_ : nullptr;
    const uint64_t hash = hash_world_state(world, objects);
    // Only the first difference is kept, since later frames usually differ as a consequence of it.
    if (mismatch_ < 0 && hash != replay_.frames[frame].hash)
    {
        mismatch_ = static_cast<int64_t>(frame);
        recorded_hash_ = replay_.frames[frame].hash;
        replayed_hash_ = hash;
    }
    if (mismatch_ < 0)
    {
        if (frame + 1 == frames())
            log_info("replay: " + std::to_string(frames()) + " frames, every state hash equal");
        return true;
    }
    // The frame that differed is known; its object shows at the next frame with object hashes.
    if (!objects)
        return frame + 1 < frames();
    name_object(world, frame, replay_.checkpoints[checkpoint->second]);
    return false;
}

void ReplayPlayer::name_object(World&, uint64_t frame, const ReplayObjects& recorded)
{
    std::string object;
    // Both lists are walked side by side in their stored order. A differing path at the same
    // position means an object was added, removed or moved, and is reported before hashes are
    // compared.
    const size_t n = std::min(recorded.objects.size(), objects_.size());
    for (size_t i = 0; i < n && object.empty(); ++i)
    {
        const std::string path = objects_[i].object->path();
        const auto& [number, hash] = recorded.objects[i];
        if (path != replay_.paths[number])
            object = path + " (the recording has " + replay_.paths[number] + " there)";
        else if (hash != objects_[i].hash)
            object = path;
    }
    // The shared part agrees, so the first entry beyond it in the longer list is the difference.
    if (object.empty() && recorded.objects.size() > n)
        object = replay_.paths[recorded.objects[n].first] + " (missing from the replay)";
    else if (object.empty() && objects_.size() > n)
        object = objects_[n].object->path() + " (not in the recording)";
    std::string text = "replay " + path_ + ": the state differs at frame " +
                       std::to_string(mismatch_) + " (recorded hash " + hex(recorded_hash_) +
                       ", replayed " + hex(replayed_hash_) + "); ";
    // All objects match although the state hash differed, which leaves the values hashed outside
    // them.
    if (object.empty())
        text += "no object differs at frame " + std::to_string(frame) +
                ": the time scale, the game time or the random source does";
    else
        text += "first differing object: " + object +
                (static_cast<int64_t>(frame) == mismatch_
                     ? std::string()
                     : " (object hashes compared at frame " + std::to_string(frame) + ")");
    failure_ = text;
}
} // namespace platform

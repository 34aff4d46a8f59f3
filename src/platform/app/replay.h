// Recording a run and playing one back around the runner's frame loop. The recorder keeps each
// frame's real dt, every input event as the input layer queued it (window, script or bot), the
// script's call steps and screen size changes, and the frame's state hash; every kCheckpointEvery
// frames (and at the last) each object's hash. The player feeds the same back through the input
// layer and stops at the first frame whose hash differs, naming the first differing object.
#pragma once

#include "platform/app/replay_format.h"
#include "platform/core/state_hash.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform
{
class World;

inline constexpr uint64_t kCheckpointEvery = 60;

// The data folder's files a run reads at start-up (the save, the settings), for the header.
void snapshot_data_folder(const std::string& folder, ReplayHeader& header);

class ReplayRecorder
{
public:
    ReplayRecorder();
    ~ReplayRecorder();
    // Creates the file and writes the header; false with the reason.
    bool open(const std::string& path, const ReplayHeader& header, std::string& error);
    bool is_open() const { return file_ != nullptr; }
    // Watches the world's input and the script's calls from now on.
    void attach(World& world);
    void before_frame(const World& world); // after the backend's events: a screen size change
    void after_frame(World& world, double dt);
    // The last object hashes and the end mark; false with the reason when the disk failed.
    bool finish(World& world, std::string& error);

private:
    void write_objects(World& world);
    void flush_buffer();

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string buffer_;
    ReplayFrame frame_;
    uint64_t frames_ = 0;
    uint64_t last_checkpoint_ = UINT64_MAX;
    int screen_w_ = 0, screen_h_ = 0;
    std::vector<ObjectHash> objects_;
    std::unordered_map<std::string, uint32_t> path_numbers_;
    std::vector<std::string> new_paths_;
    bool write_failed_ = false;
};

class ReplayPlayer
{
public:
    // Reads and checks the whole file; false with a message naming the file and what is wrong.
    bool load(const std::string& path, std::string& error);
    const ReplayHeader& header() const { return replay_.header; }
    uint64_t frames() const { return replay_.frames.size(); }
    double dt(uint64_t frame) const { return replay_.frames[frame].dt; }

    void before_frame(World& world, uint64_t frame); // the screen's size as the recording had it
    void feed(World& world, uint64_t frame);         // before the input sampling of `frame`
    // After `frame`: compares the hashes. False once the run must end.
    bool after_frame(World& world, uint64_t frame);
    // Empty while every hash was equal; else the message naming the frame and the object.
    const std::string& failure() const { return failure_; }

private:
    void name_object(World& world, uint64_t frame, const ReplayObjects& recorded);

    std::string path_;
    Replay replay_;
    std::unordered_map<uint64_t, size_t> checkpoint_at_; // frame -> checkpoint
    int64_t mismatch_ = -1;
    uint64_t recorded_hash_ = 0, replayed_hash_ = 0;
    std::string failure_;
    std::vector<ObjectHash> objects_;
    int screen_w_ = 0, screen_h_ = 0;
};
} // namespace platform

// The one writer of persistent files. The game thread hands it the new content of a file, or only
// says that a file changed, and goes on; a thread of its own writes it atomically
// (write_file_atomic). Newer content for a file replaces older content still waiting, so a burst
// of changes costs one or two writes. A change mark costs the game thread no system call: the
// writer looks for marks every check_interval, so the newest state is on disk well within 100 ms
// (and nothing waits long at a scene change or when the window loses focus); at exit the game
// flushes, and the writer finishes what is queued before it stops.
//
// It also guards the data folder: the first write into a folder takes its lock file, and when
// another running game holds it, this process writes nothing there (said once in the log and as a
// notice). Files the game could not read are held: nothing is written over them this session.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform
{
// The lock file every game process takes in its data folder.
inline constexpr const char* folder_lock_name = "getaway.lock";

class DiskWriter
{
public:
    // Gives a file's content on the writer's thread, at the moment it is written.
    using Producer = std::function<std::string()>;
    static constexpr std::chrono::milliseconds check_interval{25};

    DiskWriter() = default;
    ~DiskWriter(); // writes what is still waiting, then stops the thread
    DiskWriter(const DiskWriter&) = delete;
    DiskWriter& operator=(const DiskWriter&) = delete;

    // Queues `bytes` as the next content of `path` (its folder is created when missing). False,
    // with nothing queued, when the path is held or its folder belongs to another process.
    bool submit(const std::string& path, std::string bytes);
    // Marks `path` as changed; the writer asks `produce` for its content within check_interval.
    // `produce` must stay callable until the next flush. False as for submit.
    bool mark_changed(const std::string& path, Producer produce);
    // Waits until everything queued before the call is written or has failed, and logs the
    // failures. True when all of those writes succeeded. The game calls it only where it may
    // wait: at exit, and before reading a file back.
    bool flush();
    // Waits only until `path` is neither queued nor being written (before reading it back).
    void settle(const std::string& path);
    // Logs the failures of finished writes; the game thread calls it once a frame, so that log
    // lines are written on the thread that records them.
    void poll();

    // Takes the folder's lock now (the game does at start-up, so that a second game says so
    // before it plays); false when another process holds it.
    bool claim(const std::string& folder) { return folder_allows_writes(folder); }

    // Nothing is written to `path` for the rest of the session (queued content is dropped).
    void hold(const std::string& path);
    bool held(const std::string& path) const;

    // Writes done on the writer's own thread, and atomic writes done anywhere else.
    std::uint64_t writes() const;
    static std::uint64_t writes_off_thread();

    // Releases every folder lock and forgets held paths (tests and benchmarks between runs).
    void reset();

private:
    enum class LockState
    {
        Owned,
        Busy,      // another process holds it: no writes
        Unlockable // the lock file cannot be made (read-only folder...): writes are tried anyway
    };
    struct FolderLock
    {
        LockState state = LockState::Unlockable;
        int fd = -1;
    };

    struct Job
    {
        std::string bytes;
        Producer produce; // when set, gives the bytes
    };

    void run();
    bool queue(const std::string& path, Job job, bool wake);
    bool folder_allows_writes(const std::string& folder);
    void deliver(std::vector<std::string>& faults);

    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::map<std::string, Job> pending_; // path -> newest content
    std::set<std::string> held_;
    std::map<std::string, FolderLock> locks_; // game thread only
    std::vector<std::string> faults_;         // failures not yet logged
    std::uint64_t writes_ = 0;
    bool failed_ = false; // a write failed since the last flush
    bool busy_ = false;
    std::string writing_; // the path being written while busy_
    bool wake_now_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// The process's writer. One per process on purpose, not one per services: a single writer thread
// and its folder locks are what keep two worlds (or two stores) from writing one file at once.
DiskWriter& disk_writer();
} // namespace platform

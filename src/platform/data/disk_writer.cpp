/*
 * Runs a single background thread that takes the newest content of each queued path and writes it
 * atomically. Callers put jobs into pending_ under the mutex; run() takes one out, writes it
 * unlocked, then records the result and signals those waiting in flush and settle. Failures
 * collect as text in faults_ and are logged by whichever thread calls poll, settle or flush. The
 * folder locks are kept apart from that state and are touched without the mutex, so they belong to
 * the calling thread alone.
 */
#include "platform/data/disk_writer.h"

#include "platform/core/log.h"
#include "platform/data/data_folder.h"
#include "platform/data/file_system.h"
#include "platform/data/notices.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace platform
{
namespace
{
// "<name>.<digits>.tmp" (a temporary of write_file_atomic) or "<name>.tmp" (of older builds).
bool is_temporary(const std::string& name)
{
    constexpr std::string_view suffix = ".tmp";
    return name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Once the folder is ours, a temporary left there was left by a game that died mid-write.
void remove_leftover_temporaries(const std::string& folder)
{
    // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (is_temporary(entry.path().filename().string()))
            file_system().remove(entry.path().string());
}
} // namespace

DiskWriter::~DiskWriter()
{
    {
        // Set under the mutex, so the writer cannot miss it between testing its wait condition and
        // going to sleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // run() empties the queue before it returns, so the folder locks below must stay held until
    // the join is done.
    if (thread_.joinable())
        thread_.join();
    for (auto& [folder, l] : locks_)
        if (l.fd >= 0)
            ::close(l.fd);
}

bool DiskWriter::folder_allows_writes(const std::string& folder)
{
    // The first answer for a folder is remembered, so later submits cost a map lookup and no
    // system call. Both Owned and Unlockable let writes through.
    auto it = locks_.find(folder);
    if (it != locks_.end())
        return it->second.state != LockState::Busy;
    // Tests go through many folders: forget the ones that are gone.
    for (auto l = locks_.begin(); l != locks_.end();)
    {
        if (file_system().is_dir(l->first))
        {
            ++l;
            continue;
        }
        // Closing the descriptor also releases the flock taken on it.
        if (l->second.fd >= 0)
            ::close(l->second.fd);
        l = locks_.erase(l);
    }
    // The new entry starts as Unlockable with no descriptor, which is the state the early returns
    // below leave behind.
    FolderLock& l = locks_[folder];
    if (make_dirs(folder) != 0)
        return true; // the write will fail and say why
    const std::string lock_path = folder + "/" + folder_lock_name;
    l.fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (l.fd < 0)
        return true; // a read-only folder: the write will fail and say why
    // LOCK_NB makes a taken lock fail at once instead of blocking the caller. The lock lasts as
    // long as l.fd stays open, which is why the descriptor is stored.
    if (::flock(l.fd, LOCK_EX | LOCK_NB) != 0)
    {
        // Saved first because close may change errno.
        const int error = errno;
        ::close(l.fd);
        l.fd = -1;
        if (error != EWOULDBLOCK)
            return true;
        l.state = LockState::Busy;
        log_warning("the data folder " + folder + " is in use by another running game (it holds " +
                    lock_path + "); this one runs without saving");
        post_notice("Another copy of the game is using this data folder: progress made here "
                    "is not saved.");
        return false;
    }
    l.state = LockState::Owned;
    // Must come after the lock is won: before that, a temporary could belong to a running game
    // that is still writing it.
    remove_leftover_temporaries(folder);
    return true;
}

bool DiskWriter::submit(const std::string& path, std::string bytes)
{
    // Logs earlier failures on the caller's thread.
    poll();
    if (!folder_allows_writes(parent_folder(path)))
        return false;
    return queue(path, {std::move(bytes), nullptr}, true);
}

bool DiskWriter::mark_changed(const std::string& path, Producer produce)
{
    return queue(path, {{}, std::move(produce)}, false);
}

bool DiskWriter::queue(const std::string& path, Job job, bool wake)
{
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock as the insertion, so a path held by another call cannot slip
        // into the queue in between.
        if (held_.count(path) > 0)
            return false;
        auto it = pending_.find(path);
        if (it == pending_.end())
            pending_.emplace(path, std::move(job));
        else
            it->second = std::move(job);
        // The thread starts with the first job and lives until the destructor.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        // A change mark leaves without a notification, so an idle writer finds it when its 25 ms
        // wait runs out; submitted bytes go on to wake it.
        if (!wake)
            return true;
        wake_now_ = true;
    }
    wake_.notify_one();
    return true;
}

void DiskWriter::run()
{
    mark_writer_thread();
    std::unique_lock lock(mutex_);
    for (;;)
    {
        // stop_ is looked at only when nothing is pending, so a shutdown still writes the whole
        // queue.
        if (pending_.empty())
        {
            if (stop_)
                return; // everything is written
            // Change marks do not wake us: look for them every check_interval.
            wake_.wait_for(lock, check_interval, [this] { return stop_ || wake_now_; });
            wake_now_ = false;
            continue;
        }
        auto first = pending_.begin();
        const std::string path = first->first;
        Job job = std::move(first->second);
        pending_.erase(first);
        // Set in the same locked section that removes the job. Otherwise flush or settle could
        // find the queue empty while this job is still unwritten.
        busy_ = true;
        writing_ = path;
        lock.unlock();

        // Produced and written without the mutex, so callers can go on queueing. Newer content for
        // this same path becomes a fresh entry and is written on a later round.
        const std::string bytes = job.produce ? job.produce() : std::move(job.bytes);
        std::string fault;
        bool ok = false;
        if (int error = make_dirs(parent_folder(path)); error != 0)
            fault = "could not save " + path + ": cannot create its folder: " + error_text(error);
        else
            ok = write_file_atomic(path, bytes, {.fault = &fault});

        lock.lock();
        busy_ = false;
        writing_.clear();
        ++writes_;
        if (!ok)
        {
            failed_ = true;
            faults_.push_back(std::move(fault));
        }
        done_.notify_all(); // flush waits for all, settle for one path
    }
}

bool DiskWriter::flush()
{
    std::vector<std::string> faults;
    bool ok = true;
    {
        std::unique_lock lock(mutex_);
        if (!pending_.empty())
        {
            wake_now_ = true;
            wake_.notify_one();
        }
        // The test covers the whole queue, so jobs added during the wait are waited for as well.
        done_.wait(lock, [this] { return pending_.empty() && !busy_; });
        // failed_ survives poll: a failure already logged there still makes the next flush return
        // false, once.
        ok = !failed_;
        failed_ = false;
        faults.swap(faults_);
    }
    deliver(faults);
    return ok;
}

void DiskWriter::settle(const std::string& path)
{
    {
        std::unique_lock lock(mutex_);
        if (pending_.count(path) > 0)
        {
            wake_now_ = true;
            wake_.notify_one();
        }
        // Both tests are needed, since a path leaves pending_ before its write begins. Paths are
        // taken in map order, so others that sort earlier may be written first.
        done_.wait(lock, [&] { return pending_.count(path) == 0 && writing_ != path; });
    }
    poll();
}

void DiskWriter::poll()
{
    std::vector<std::string> faults;
    {
        std::lock_guard lock(mutex_);
        faults.swap(faults_);
    }
    deliver(faults);
}

void DiskWriter::deliver(std::vector<std::string>& faults)
{
    for (const std::string& text : faults)
        log_warning(text);
}

void DiskWriter::hold(const std::string& path)
{
    std::lock_guard lock(mutex_);
    held_.insert(path);
    pending_.erase(path);
}

bool DiskWriter::held(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    return held_.count(path) > 0;
}

std::uint64_t DiskWriter::writes() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

std::uint64_t DiskWriter::writes_off_thread()
{
    return atomic_writes_off_writer_thread();
}

void DiskWriter::reset()
{
    // Comes before the mutex is taken, because flush locks it too, and before the locks are
    // closed, so that queued writes finish while their folders are still owned.
    flush();
    std::lock_guard lock(mutex_);
    held_.clear();
    for (auto& [folder, l] : locks_)
        if (l.fd >= 0)
            ::close(l.fd);
    locks_.clear();
}

DiskWriter& disk_writer()
{
    // The writer's last writes at exit use the file system: it must outlive the writer.
    static FileSystem& fs = posix_file_system();
    (void)fs;
    static DiskWriter writer;
    return writer;
}
} // namespace platform

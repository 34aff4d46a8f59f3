// Test helpers for the persistence room: a temporary folder, a log recorder and a file system
// that fails or "kills" a chosen step of a write.
#pragma once

#include "platform/core/log.h"
#include "platform/data/disk_writer.h"
#include "platform/data/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace test
{
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gw-data-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        platform::disk_writer().flush(); // nothing may still be on its way into the folder
        std::filesystem::remove_all(path_);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// What the game has written there, once the disk writer is done with it.
inline std::string slurp(const std::string& path)
{
    platform::disk_writer().flush();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void spit(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The folder's files, leaving out the game's lock file.
inline std::vector<std::string> files_in(const std::string& folder)
{
    platform::disk_writer().flush();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != platform::folder_lock_name)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Records the log while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        platform::set_log_quiet(true);
        platform::set_log_recorder([this](platform::LogLevel level, std::string_view text) {
            (level == platform::LogLevel::Info ? info : lines).emplace_back(text);
        });
    }
    ~LogCapture()
    {
        platform::set_log_recorder({});
        platform::set_log_quiet(false);
    }
    std::vector<std::string> lines; // warnings and errors
    std::vector<std::string> info;
};

// The steps of a write as the fault table names them.
enum class Step
{
    Create,
    Write,
    Flush,
    Sync,
    Close,
    Rename,
    SyncDir
};

inline const char* step_name(Step s)
{
    constexpr const char* names[] = {"create", "write",  "flush",   "sync",
                                     "close",  "rename", "sync_dir"};
    return names[static_cast<int>(s)];
}

// Passes everything to the real file system, except at step number `fault_at` (counted over the
// steps of writes, from 0), which fails with `error` or, when `kill` is set, is where the process
// dies: a write there lands half its bytes, and from then on nothing reaches the disk.
class FaultyFs final : public platform::FileSystem
{
public:
    int fault_at = -1;
    int error = EIO;
    bool kill = false;
    int short_write_at = -1; // this write step lands half its bytes and reports no error
    int fail_every = -1;     // every step of this kind (a Step as int) fails with `error`
    int append_error = 0;    // appends fail with this while it is set
    int read_error = 0;      // reads fail with this...
    int read_failures = 0;   // ...this many times (-1: always)
    int reads = 0;
    std::function<void()> before_create; // runs on the writing thread, before each create
    std::vector<Step> steps;

    FaultyFs() { platform::set_file_system(this); }
    ~FaultyFs() override { platform::set_file_system(nullptr); }

    int create(const std::string& path, platform::FileHandle& out) override
    {
        if (before_create)
            before_create();
        return step(Step::Create, [&] { return real().create(path, out); });
    }
    int write(platform::FileHandle f, const char* d, std::size_t n, std::size_t& w) override
    {
        w = 0;
        int index = static_cast<int>(steps.size());
        if (index == short_write_at && n > 1)
        {
            steps.push_back(Step::Write);
            return real().write(f, d, n / 2, w);
        }
        if (index == fault_at && kill)
        {
            real().write(f, d, n / 2, w);
            real().flush(f);
            w = 0;
        }
        return step(Step::Write, [&] { return real().write(f, d, n, w); });
    }
    int flush(platform::FileHandle f) override
    {
        return step(Step::Flush, [&] { return real().flush(f); });
    }
    int sync(platform::FileHandle f) override
    {
        return step(Step::Sync, [&] { return real().sync(f); });
    }
    int close(platform::FileHandle f) override
    {
        // The handle is released whatever we report; a dead process's files are closed by the
        // kernel with what reached it.
        int result = real().close(f);
        return step(Step::Close, [&] { return result; });
    }
    int rename(const std::string& from, const std::string& to) override
    {
        return step(Step::Rename, [&] { return real().rename(from, to); });
    }
    int sync_dir(const std::string& dir) override
    {
        return step(Step::SyncDir, [&] { return real().sync_dir(dir); });
    }
    int remove(const std::string& path) override { return dead_ ? EIO : real().remove(path); }
    int read(const std::string& path, std::size_t max, std::string& out) override
    {
        ++reads;
        if (read_error != 0 && read_failures != 0)
        {
            if (read_failures > 0)
                --read_failures;
            out.clear();
            return read_error;
        }
        return real().read(path, max, out);
    }
    int append(const std::string& path, std::string_view bytes) override
    {
        if (dead_ || append_error)
            return dead_ ? EIO : append_error;
        return real().append(path, bytes);
    }
    int make_dir(const std::string& path, unsigned mode) override
    {
        return dead_ ? EIO : real().make_dir(path, mode);
    }
    bool exists(const std::string& path) override { return real().exists(path); }
    bool is_dir(const std::string& path) override { return real().is_dir(path); }

private:
    static platform::FileSystem& real() { return platform::posix_file_system(); }

    template <class F> int step(Step s, F&& action)
    {
        if (dead_)
            return EIO;
        int index = static_cast<int>(steps.size());
        steps.push_back(s);
        if (static_cast<int>(s) == fail_every)
            return error;
        if (index != fault_at)
            return action();
        if (kill)
            dead_ = true;
        return error;
    }

    bool dead_ = false;
};
} // namespace test

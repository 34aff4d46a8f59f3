/*
 * Puts file operations behind a replaceable FileSystem and builds the crash-resistant save on top
 * of it. Operations return 0 or an errno value, and the free functions reach them through
 * file_system(), which gives the installed object or else the POSIX one. write_file_atomic fills a
 * temporary beside the target, forces it to disk and renames it over the target, so a reader finds
 * either the old content or the new. Other helpers retry reads, name temporaries and move damaged
 * files aside.
 */
#include "platform/data/file_system.h"

#include "platform/core/log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform
{
namespace
{
// A failed call that left errno at 0 becomes EIO, since returning 0 would read as success.
int last_error()
{
    return errno != 0 ? errno : EIO;
}

class PosixFileSystem final : public FileSystem
{
public:
    int create(const std::string& path, FileHandle& out) override
    {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return last_error();
        FILE* f = ::fdopen(fd, "wb");
        if (!f)
        {
            // The descriptor has no stream to own it yet, so it is closed by hand, after the error
            // is saved.
            int error = last_error();
            ::close(fd);
            return error;
        }
        out.impl = f;
        return 0;
    }

    int write(FileHandle file, const char* data, std::size_t size, std::size_t& written) override
    {
        // fwrite need not set errno on a short count; clearing it keeps an older error from being
        // reported as this one.
        errno = 0;
        written = std::fwrite(data, 1, size, static_cast<FILE*>(file.impl));
        return written == size ? 0 : last_error();
    }

    int flush(FileHandle file) override
    {
        return std::fflush(static_cast<FILE*>(file.impl)) == 0 ? 0 : last_error();
    }

    int sync(FileHandle file) override
    {
        // fsync covers only what has reached the kernel, so flush must empty the stream's buffer
        // first.
        return ::fsync(::fileno(static_cast<FILE*>(file.impl))) == 0 ? 0 : last_error();
    }

    int close(FileHandle file) override
    {
        // fclose releases the stream even when it fails, so the handle must not be used again
        // after either result.
        return std::fclose(static_cast<FILE*>(file.impl)) == 0 ? 0 : last_error();
    }

    int rename(const std::string& from, const std::string& to) override
    {
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : last_error();
    }

    int sync_dir(const std::string& dir) override
    {
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return last_error();
        // Syncing the directory itself is what makes a rename inside it durable.
        int error = ::fsync(fd) == 0 ? 0 : last_error();
        ::close(fd);
        return error;
    }

    int remove(const std::string& path) override
    {
        return ::unlink(path.c_str()) == 0 ? 0 : last_error();
    }

    int read(const std::string& path, std::size_t max_size, std::string& out) override
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return last_error();
        struct stat st
        {
        };
        int error = 0;
        // Anything but a regular file is reported as EISDIR, and a file already over max_size is
        // refused before a byte is read.
        if (::fstat(fd, &st) != 0)
            error = last_error();
        else if (!S_ISREG(st.st_mode))
            error = EISDIR;
        else if (static_cast<unsigned long long>(st.st_size) > max_size)
            error = EFBIG;
        out.clear();
        char buffer[16 * 1024];
        // The limit is checked again for each block. With max_size 20000 and a file that grew to
        // 25000 bytes, a first block of 16384 fits and the next 8616 would make 25000, so the
        // result is EFBIG.
        while (error == 0)
        {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error = last_error();
            else if (n == 0)
                break;
            else if (out.size() + static_cast<std::size_t>(n) > max_size)
                error = EFBIG; // grew while we read it
            else
                out.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        // On failure the caller gets an empty string, not part of a file.
        if (error != 0)
            out.clear();
        return error;
    }

    int append(const std::string& path, std::string_view bytes) override
    {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return last_error();
        int error = 0;
        std::size_t done = 0;
        // write may take fewer bytes than asked; done marks where the next attempt continues.
        // Empty input skips the loop but still creates the file.
        while (done < bytes.size())
        {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                error = n < 0 ? last_error() : EIO;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        // An earlier write error takes precedence over one from close.
        if (::close(fd) != 0 && error == 0)
            error = last_error();
        return error;
    }

    int make_dir(const std::string& path, unsigned mode) override
    {
        return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : last_error();
    }

    bool exists(const std::string& path) override
    {
        struct stat st
        {
        };
        // lstat does not follow links, so a dangling link counts as an existing name. is_dir uses
        // stat instead, so a link to a folder counts as a folder.
        return ::lstat(path.c_str(), &st) == 0;
    }

    bool is_dir(const std::string& path) override
    {
        struct stat st
        {
        };
        return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
};

// Set by tests on the game thread and read by the writer thread.
std::atomic<FileSystem*> installed{nullptr};
// Each thread has its own copy, so the mark applies only to the thread that sets it.
thread_local bool on_writer_thread = false;
std::atomic<std::uint64_t> writes_off_writer{0};
} // namespace

FileSystem& posix_file_system()
{
    static PosixFileSystem fs;
    return fs;
}

FileSystem& file_system()
{
    // Looked up at each call, so an installed replacement takes effect from the next call on.
    FileSystem* fs = installed.load();
    return fs ? *fs : posix_file_system();
}

void set_file_system(FileSystem* fs)
{
    installed.store(fs);
}

void mark_writer_thread()
{
    on_writer_thread = true;
}

std::uint64_t atomic_writes_off_writer_thread()
{
    return writes_off_writer.load();
}

std::string temporary_name(const std::string& path)
{
    // Staying in the target's folder keeps the rename within one file system, and the process id
    // keeps two processes from sharing a temporary. Process 42 saving "a.json" uses
    // "a.json.42.tmp".
    return path + "." + std::to_string(::getpid()) + ".tmp";
}

int read_file_retrying(const std::string& path, std::size_t max_size, std::string& out)
{
    constexpr int pauses_ms[] = {5, 20, 80};
    int error = file_system().read(path, max_size, out);
    // Only errors that may pass are retried: up to four reads in all, with 5 + 20 + 80 = 105 ms of
    // pauses. A missing file returns after the first read.
    for (int pause : pauses_ms)
    {
        if (error != EIO && error != EAGAIN && error != EBUSY && error != ETIMEDOUT)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        error = file_system().read(path, max_size, out);
    }
    return error;
}

bool is_read_fault(int error)
{
    // A missing file and one over the size limit do not count as read faults; other errors do.
    return error != 0 && error != ENOENT && error != EFBIG;
}

std::string error_text(int error)
{
    return std::strerror(error);
}

std::string parent_folder(const std::string& path)
{
    // "save" gives ".", "/save" gives "/" and "a/b" gives "a".
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

namespace
{
void report(const AtomicWriteOptions& options, std::string text)
{
    if (options.fault)
        *options.fault = std::move(text);
    else
        log_warning(text);
}
} // namespace

bool write_file_atomic(const std::string& path, std::string_view bytes,
                       const AtomicWriteOptions& options)
{
    // Counts the call before any work, so failed attempts are included.
    if (!on_writer_thread)
        ++writes_off_writer;
    FileSystem& fs = file_system();
    const std::string temp = temporary_name(path);
    const char* step = "create";
    int error = 0;
    FileHandle file;
    bool open = false;
    // Captures by reference, so it reports the step and error current when it is called. It closes
    // the file only while it is open and removes the temporary; the target has not been touched at
    // that point.
    auto fail = [&] {
        if (open)
            fs.close(file);
        fs.remove(temp);
        report(options, "could not save " + path + ": " + step + " failed: " + error_text(error) +
                            "; the previous file is kept");
        return false;
    };

    if ((error = fs.create(temp, file)) != 0)
        return fail();
    open = true;
    step = "write";
    // A chunk_size of 0 means everything in one call. Ten bytes with a chunk of 4 go out as 4, 4
    // and 2.
    const std::size_t chunk = options.chunk_size > 0 ? options.chunk_size : bytes.size();
    std::size_t done = 0;
    while (done < bytes.size())
    {
        std::size_t written = 0;
        error = fs.write(file, bytes.data() + done, std::min(chunk, bytes.size() - done), written);
        done += written;
        // A short write without an error is retried; one that moves nothing is a fault.
        if (error != 0 || written == 0)
        {
            error = error != 0 ? error : EIO;
            return fail();
        }
    }
    step = "flush";
    if ((error = fs.flush(file)) != 0)
        return fail();
    step = "sync";
    // The data must be on disk before the rename; otherwise a power cut could leave the new name
    // on incomplete content.
    if ((error = fs.sync(file)) != 0)
        return fail();
    step = "close";
    // Cleared before the call, because even a failed close uses up the handle and fail() must not
    // close it twice.
    open = false;
    if ((error = fs.close(file)) != 0)
        return fail();
    step = "rename";
    if ((error = fs.rename(temp, path)) != 0)
        return fail();
    // The new file is in place; only its durability across a power cut is in doubt.
    if ((error = fs.sync_dir(parent_folder(path))) != 0)
    {
        report(options, "saved " + path + " but could not sync its folder: " + error_text(error));
        // False here does not mean the old content is back: path already holds the new bytes.
        return false;
    }
    return true;
}

std::string keep_aside_as_corrupt(const std::string& path)
{
    FileSystem& fs = file_system();
    std::string aside = path + ".corrupt";
    // Tries "x.corrupt", then "x.2.corrupt" up to "x.1000.corrupt", so earlier kept files are not
    // overwritten. An empty result means that no name was free or the rename failed.
    for (int n = 2; fs.exists(aside); ++n)
    {
        if (n > 1000)
            return "";
        aside = path + "." + std::to_string(n) + ".corrupt";
    }
    if (fs.rename(path, aside) != 0)
        return "";
    fs.sync_dir(parent_folder(path));
    return aside;
}
} // namespace platform

// The file-system layer under every persistent write: a small interface over POSIX so that tests
// can fail or "kill" any step, and the atomic writer the settings store and the save files use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{
// An open file of a FileSystem; only the file system that opened it looks inside.
struct FileHandle
{
    void* impl = nullptr;
};

// Every operation returns 0 or an errno value, so a fault can be named in the log.
class FileSystem
{
public:
    virtual ~FileSystem() = default;
    // Creates or truncates `path` for writing, owner-only permissions.
    virtual int create(const std::string& path, FileHandle& out) = 0;
    // May write fewer bytes than asked (`written`); returns an error only when nothing more can go.
    virtual int write(FileHandle file, const char* data, std::size_t size,
                      std::size_t& written) = 0;
    virtual int flush(FileHandle file) = 0;
    virtual int sync(FileHandle file) = 0;
    // Always releases the handle, even when it reports an error.
    virtual int close(FileHandle file) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual int sync_dir(const std::string& dir) = 0;
    virtual int remove(const std::string& path) = 0;
    // Whole file into `out`; ENOENT when missing, EFBIG when larger than `max_size` bytes.
    virtual int read(const std::string& path, std::size_t max_size, std::string& out) = 0;
    // Appends in one write to a file created when missing (owner-only).
    virtual int append(const std::string& path, std::string_view bytes) = 0;
    // One folder level; EEXIST when something is already there.
    virtual int make_dir(const std::string& path, unsigned mode) = 0;
    virtual bool exists(const std::string& path) = 0;
    virtual bool is_dir(const std::string& path) = 0;
};

// The real POSIX file system.
FileSystem& posix_file_system();
// The one every persistent write goes through; tests install a faulty one and restore with nullptr.
// Process-wide because the disk writer's thread writes through it for every services object.
FileSystem& file_system();
void set_file_system(FileSystem* fs);

// FileSystem::read, tried again after a fault that may pass (EIO, EAGAIN, EBUSY, ETIMEDOUT), a
// few times with short pauses; the last error when it keeps failing.
int read_file_retrying(const std::string& path, std::size_t max_size, std::string& out);
// Whether a failed read means the file could not be read rather than that it is missing or is no
// file of ours (too large): such a file is left alone, never taken for damage.
bool is_read_fault(int error);

// "No space left on device" for an errno value.
std::string error_text(int error);

// The folder part of a path ("." for a bare name).
std::string parent_folder(const std::string& path);

struct AtomicWriteOptions
{
    std::size_t chunk_size =
        64 * 1024; // bytes per write call; tests make it small to get many steps
    // Where the fault's one line goes instead of the log (the writer thread logs nothing itself).
    std::string* fault = nullptr;
};

// Replaces `path` with `bytes` so that a crash or kill at any moment leaves the old or the new
// file: write "<path>.<pid>.tmp" (a name no other process uses), flush, fsync, close, rename over
// `path`, fsync the folder. On a fault it logs one warning naming the file and the failed step,
// removes the temporary, leaves the old file untouched and returns false; the next call simply
// tries again.
bool write_file_atomic(const std::string& path, std::string_view bytes,
                       const AtomicWriteOptions& options = {});
// The temporary name write_file_atomic uses for `path` in this process.
std::string temporary_name(const std::string& path);
// Marks the calling thread as the disk writer's; atomic writes on any other thread are counted.
void mark_writer_thread();
std::uint64_t atomic_writes_off_writer_thread();

// Moves a damaged file aside as "<path>.corrupt" (or "<path>.<n>.corrupt" when that name is
// taken, so an earlier one is never overwritten). Returns the new path, or "" on failure.
std::string keep_aside_as_corrupt(const std::string& path);
} // namespace platform

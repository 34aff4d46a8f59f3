/*
 * Stores and reads whole cache files, and hashes bytes. A write goes to a temporary file beside
 * the target and is then renamed over it, so a reader does not meet a half-written file under the
 * final name.
 */
#include "platform/core/cache_file.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace platform
{
bool write_cache_file(const std::string& path, std::string_view bytes)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The process id keeps two running games from writing the same temporary file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush())
        {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec)
    {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

uint64_t cache_hash(const void* bytes, size_t size, uint64_t h)
{
    for (size_t i = 0; i < size; ++i)
    {
        // XOR before multiply is the FNV-1a order; passing a previous result as h continues the
        // hash over further bytes.
        h ^= static_cast<const uint8_t*>(bytes)[i];
        h *= 1099511628211ull;
    }
    return h;
}

bool read_cache_file(const std::string& path, size_t max_bytes, std::string& out)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    // The size is checked before the resize, so an oversized file costs no memory.
    if (size < 0 || size_t(size) > max_bytes || !in.seekg(0))
        return false;
    out.resize(size_t(size));
    // A file that shrinks while it is read is one some other game is writing: not ours to use.
    return in.read(out.data(), size).gcount() == size;
}
} // namespace platform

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
        h ^= static_cast<const uint8_t*>(bytes)[i];
        h *= 1099511628211ull;
    }
    return h;
}

bool read_cache_file(const std::string& path, size_t max_bytes, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(max_bytes + 1, '\0');
    in.read(out.data(), std::streamsize(out.size()));
    const auto got = size_t(in.gcount());
    if (got > max_bytes || in.bad())
        return false;
    out.resize(got);
    return true;
}
} // namespace platform

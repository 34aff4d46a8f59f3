// Files a later launch reads back to skip work (baked glyph atlases, linked GL programs). A cache
// is best effort: a file that cannot be written is made again next time, and a reader checks
// what it reads, since a file left by another build or driver is no fault of the player's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform
{
// Writes `bytes` aside and renames the file over `path`, creating its folder: the file is there
// whole or not at all, also when two games write it at once. False when it could not be written.
bool write_cache_file(const std::string& path, std::string_view bytes);
// The whole file into `out`; false when it is missing, unreadable or longer than `max_bytes`.
bool read_cache_file(const std::string& path, size_t max_bytes, std::string& out);

// A 64-bit FNV-1a hash of `bytes` for cache keys and checks; pass a previous result as `h` to
// hash several pieces as one.
constexpr uint64_t kCacheHashStart = 1469598103934665603ull;
uint64_t cache_hash(const void* bytes, size_t size, uint64_t h = kCacheHashStart);
} // namespace platform

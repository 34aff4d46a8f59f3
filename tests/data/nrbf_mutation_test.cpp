// Mutated copies of valid save files: each loads as a valid record or is rejected with a message,
// with memory bounded by a small multiple of the file's size. This executable counts the bytes
// held through operator new to check the bound.
#include "data/support.h"
#include "flow/data_holder.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <malloc.h>
#include <new>
#include <random>

namespace
{
std::atomic<std::size_t> live_bytes{0}, peak_bytes{0};

void count_in(void* p)
{
    std::size_t now = live_bytes += malloc_usable_size(p);
    std::size_t peak = peak_bytes.load();
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now))
    {
    }
}
} // namespace

// gcc sees malloc in our operator new and free in our delete as a mismatch once both inline.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    count_in(p);
    return p;
}
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    live_bytes -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace
{
using game::DataHolder;

std::vector<std::string> valid_files()
{
    const std::string mono = GW_SOURCE_DIR "/tests/fuzz/corpus/nrbf/";
    return {
        DataHolder({1, 0, 0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0, 0, 0}, 1, 1, 0).to_nrbf(),
        DataHolder({}, {1}, {}, {0, 1}, 3, 2, 9).to_nrbf(),
        test::slurp(mono + "mono_grown.bin"),
    };
}

void put_i32(std::string& bytes, std::size_t at, std::uint32_t v)
{
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

TEST(NrbfMutations, EachLoadsOrIsRejectedWithBoundedMemory)
{
    std::mt19937 random(20240601);
    std::size_t accepted = 0, rejected = 0;
    auto check = [&](const std::string& bytes, const char* kind, std::size_t at) {
        live_bytes = 0;
        peak_bytes = 0;
        DataHolder record;
        std::string error;
        bool ok = DataHolder::from_nrbf(bytes, record, error);
        std::size_t peak = peak_bytes.load();
        EXPECT_LE(peak, 64 * bytes.size() + 16 * 1024) << kind << " at " << at;
        if (ok)
        {
            ++accepted;
            DataHolder again;
            EXPECT_TRUE(DataHolder::from_nrbf(record.to_nrbf(), again, error)) << error;
            EXPECT_EQ(again, record) << kind << " at " << at;
        }
        else
        {
            ++rejected;
            EXPECT_FALSE(error.empty()) << kind << " at " << at;
        }
    };
    for (const std::string& valid : valid_files())
    {
        ASSERT_GT(valid.size(), 500u);
        for (int i = 0; i < 2500; ++i) // bit flips, one to four at a time
        {
            std::string bytes = valid;
            std::size_t at = random() % bytes.size();
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
                bytes[random() % bytes.size()] ^= static_cast<char>(1 << (random() % 8));
            check(bytes, "bit flips", at);
        }
        for (std::size_t at = 0; at < valid.size(); ++at)
        {
            check(valid.substr(0, at), "truncation", at);
            // Maximal length fields and ids wherever a 32-bit field could be.
            for (std::uint32_t v : {0x7fffffffu, 0xffffffffu, 0x80000000u})
            {
                std::string bytes = valid;
                put_i32(bytes, at, v);
                check(bytes, "maximal field", at);
            }
            // Repeated and dangling record ids: a small id where one may stand.
            std::string bytes = valid;
            put_i32(bytes, at, 1 + random() % 12);
            check(bytes, "small id", at);
        }
    }
    EXPECT_GT(rejected, 0u);
    EXPECT_GT(accepted, 0u); // flips inside values give other valid records
}
} // namespace

/*
 * Spreads numbered jobs over threads that draw the next index from one shared atomic counter, so a
 * slow job does not hold up the rest.
 */
#include "platform/core/parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace platform
{
void run_in_parallel(size_t count, const std::function<void(size_t)>& job)
{
    // hardware_concurrency() may return 0, hence the lower bound of 1.
    const size_t workers =
        std::min<size_t>(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8), count);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++)
            job(i);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < workers; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
}
} // namespace platform

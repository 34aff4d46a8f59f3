/*
 * Exercises four containers that hand out storage or order work: generation-checked slots, a block
 * pool, size-classed list storage and a timer queue. Most tests follow the same path: fill the
 * container, give something back, then look at what the next take or lookup returns. The order of
 * takes and releases matters, because the slot, block and list tests expect the most recently
 * freed storage to come back first.
 */
#include "platform/core/list_alloc.h"
#include "platform/core/pool.h"
#include "platform/core/slot_table.h"
#include "platform/core/timer_queue.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

TEST(SlotTable, AnErasedSlotsIdsFindNothingEvenAfterReuse)
{
    SlotTable<std::string> t;
    EXPECT_EQ(t.find(SlotId{}), nullptr); // the zero id is none
    SlotId a = t.emplace("a");
    SlotId b = t.emplace("b");
    EXPECT_NE(a.index, 0u);
    t.erase(a);
    EXPECT_EQ(t.find(a), nullptr);
    SlotId c = t.emplace("c");
    EXPECT_EQ(c.index, a.index); // the last freed slot is reused...
    // Index and generation together make an id. Reuse repeats the index, so only the changed
    // generation keeps the old id from finding "c".
    EXPECT_NE(c.generation, a.generation);
    EXPECT_EQ(t.find(a), nullptr); // ...and the old id still finds nothing
    EXPECT_EQ(*t.find(c), "c");
    EXPECT_EQ(*t.find(b), "b");
    EXPECT_EQ(t.size(), 2u);
    // An id packed and unpacked again must reach the same element, so packing has to keep both
    // parts.
    EXPECT_EQ(t.find(SlotId::unpack(c.packed())), t.find(c));
}

TEST(SlotTable, ForEachVisitsLiveSlotsInIndexOrderAndMayEraseThem)
{
    SlotTable<int> t;
    std::vector<SlotId> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(t.emplace(i));
    // Leaves a gap before the walk: value 1 must not be visited, and the even values 0, 2 and 4
    // are erased during it, so only 3 remains.
    t.erase(ids[1]);
    std::vector<int> seen;
    t.for_each([&](SlotId id, int& v) {
        seen.push_back(v);
        if (v % 2 == 0)
            t.erase(id);
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(t.size(), 1u);
    EXPECT_NE(t.find(ids[3]), nullptr);
}

TEST(BlockPool, ReturnedBlocksAreHandedOutAgainAligned)
{
    struct alignas(32) Wide
    {
        char bytes[40];
    };
    // With 4 blocks to a chunk, the ninth allocation below needs a third chunk, so alignment is
    // checked across chunk starts too.
    BlockPool pool(sizeof(Wide), alignof(Wide), 4);
    std::vector<void*> got;
    for (int i = 0; i < 9; ++i) // past two chunks
    {
        got.push_back(pool.allocate());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(got.back()) % alignof(Wide), 0u);
    }
    EXPECT_EQ(pool.in_use(), 9u);
    void* last = got.back();
    pool.release(last);
    EXPECT_EQ(pool.allocate(), last);
    // The block released above was handed out again at the same address, so the pointers in the
    // list are again all in use and each is released once.
    for (void* p : got)
        pool.release(p);
    EXPECT_EQ(pool.in_use(), 0u);
}

TEST(ListStorage, EverySizeGetsAllItAskedForAndPooledSizesAreTakenAgain)
{
    // Class edges on both sides, and sizes past the pooled ones, which come from the heap.
    for (size_t bytes : {1u, 16u, 17u, 32u, 33u, 64u, 65u, 1000u, 1024u, 1025u, 5000u})
    {
        unsigned char* a = static_cast<unsigned char*>(list_storage_take(bytes));
        unsigned char* b = static_cast<unsigned char*>(list_storage_take(bytes));
        // Both blocks are held at once and filled with different bytes. If they overlapped, the
        // second fill would overwrite part of the first and its count would fall short.
        std::fill(a, a + bytes, 0xa5);
        std::fill(b, b + bytes, 0x5a);
        EXPECT_EQ(std::count(a, a + bytes, 0xa5), static_cast<long>(bytes)) << bytes;
        EXPECT_EQ(std::count(b, b + bytes, 0x5a), static_cast<long>(bytes)) << bytes;
        // The size is passed back with the block, and it must be the size that was asked for.
        // Giving b back before a makes b the block expected from the next take.
        list_storage_give(b, bytes);
        if (bytes <= 1024)
        {
            EXPECT_EQ(list_storage_take(bytes), b) << bytes;
            list_storage_give(b, bytes);
        }
        list_storage_give(a, bytes);
    }
    PooledList<int> list;
    for (int i = 0; i < 1000; ++i) // grows through every class and onto the heap
        list.push_back(i);
    EXPECT_EQ(list[999], 999);
}

TEST(TimerQueue, TakesDueTimersEarliestFirstThenInOrderAdded)
{
    TimerQueue<char> q;
    q.add(2.0, 'c');
    q.add(1.0, 'a');
    q.add(2.0, 'd');
    q.add(1.5, 'b');
    q.add(9.0, 'z');
    // The erased timer is due at 1.5, so if it were still queued it would appear between 'a' and
    // 'c'.
    q.erase_if([](char v) { return v == 'b'; });
    std::vector<Timer<char>> due;
    // The limit is inclusive: timers set for exactly 2.0 are taken, 'c' before 'd' because it was
    // added first, while the one at 9.0 stays.
    q.take_due(2.0, due);
    std::string order;
    for (const Timer<char>& t : due)
        order += t.value;
    EXPECT_EQ(order, "acd");
    EXPECT_EQ(q.size(), 1u);
    EXPECT_TRUE(q.any_of([](char v) { return v == 'z'; }));
}

// The routine scheduler of one world: which routines wait for what, and resuming them at the
// frame's fixed moments.
#pragma once

#include "platform/core/routine.h"
#include "platform/core/slot_table.h"
#include "platform/core/time.h"
#include "platform/core/timer_queue.h"

#include <cstdint>
#include <exception>
#include <vector>

namespace platform
{
class World;

// Routine frames live in pools shared by every world: blocks handed out and blocks carved.
struct FramePoolUse
{
    size_t in_use = 0, capacity = 0;
};
FramePoolUse routine_frame_pool_use();

class Scheduler
{
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();

    RoutineHandle start(Component& owner, Routine routine);
    bool alive(uint32_t id, uint32_t generation) const;
    void stop(uint32_t id, uint32_t generation);
    void stop_owner(Component& owner); // every routine of this component
    void stop_all();

    // A wait for another routine by the routine suspending now: `h` is the one its scheduler
    // resumes at the moment on this thread.
    static void await(Routine::Handle h, const RoutineHandle& other);
    // The error that ends the routine resuming now on this thread.
    static void fail(std::exception_ptr error);

    // The frame's moments.
    void resume_frame();        // next frame, scaled and real seconds
    void resume_physics_step(); // after a physics step
    void resume_end_of_frame(); // after rendering
    // True while routines waiting for the end of the frame resume: the frame's end is now, and a
    // wait for it begun here ends only at the next frame's.
    bool at_end_of_frame() const { return at_end_of_frame_; }

    size_t live_count() const { return states_.size(); }
    size_t routine_wait_count() const { return routine_waits_.size(); } // waits for another routine

private:
    // What the resume loops read, one slot per routine: its frame. The rest of a routine's
    // bookkeeping is touched only when it starts, ends or is stopped.
    struct State
    {
        Routine::Handle h;
    };
    struct Links
    {
        Component* owner = nullptr;
        uint32_t next_in_owner = 0, prev_in_owner = 0; // the owner's routines, by slot
    };
    // A routine being resumed, on the resuming call's stack; nested starts and wakes make a chain.
    struct Entry
    {
        uint32_t id, generation;
    };
    struct Running
    {
        Scheduler* scheduler;
        Routine::Handle h;
        Entry self; // copied whole: its waits read it back whole while its stores are in flight
        Running* outer;
        bool stopped = false; // stopped while it runs: released when it suspends
        std::exception_ptr error;
    };
    struct RoutineWait
    {
        uint32_t id, generation;
        uint32_t awaited_id, awaited_generation;
    };
    struct TimedWait
    {
        Entry e;
        uint64_t frame; // when it began: never due in that frame
    };
    // Waits for the next of a count (frames, physics steps or frame ends), in the order they
    // began. Counts only grow, so the waits begun at the latest count are a tail of the list.
    struct WaitList
    {
        std::vector<Entry> entries;
        size_t fresh_from = 0; // entries from here on began at fresh_count
        uint64_t fresh_count = 0;
        [[gnu::always_inline]] void push(Entry e, uint64_t count)
        {
            if (count != fresh_count) [[unlikely]]
            {
                fresh_count = count;
                fresh_from = entries.size();
            }
            entries.push_back(e);
        }
    };

    static thread_local Running* innermost_; // the routine being resumed on this thread
    static Running& running_now(Routine::Handle h);
    Running* running(uint32_t id) const; // the resume of id under way on this thread, if any
    const State* waiting(uint32_t id, uint32_t generation) const; // live and not stopped
    void file_wait(Entry e, WaitKind kind, float amount);         // the wait e suspended on
    void resume(Entry e, Routine::Handle h);
    void end(uint32_t id, const std::exception_ptr& error); // finished, failed or stopped
    void finish(uint32_t id);
    void release(uint32_t id);
    void report_error(uint32_t id, const std::exception_ptr& error);
    void wake_waiters_of(uint32_t id, uint32_t generation);  // it finished: they resume now
    void defer_waiters_of(uint32_t id, uint32_t generation); // it was stopped: next frame
    void drop_routine_wait(uint32_t id, uint32_t generation);
    // Resumes the waits of `list` that began before `count` (of frames, steps or frame ends).
    void process(WaitList& list, uint64_t count);
    void process_timers(TimerQueue<TimedWait>& timers, double now);

    const Time& time_; // the world's
    SlotTable<State> states_;
    std::vector<Links> links_; // by slot, beside states_
    WaitList frame_waits_, step_waits_, end_waits_;
    std::vector<RoutineWait> routine_waits_;
    TimerQueue<TimedWait> seconds_waits_, real_seconds_waits_; // by scaled and by real time
    std::vector<Entry> scratch_;
    std::vector<Timer<TimedWait>> timer_scratch_;
    uint64_t step_count_ = 0;
    uint64_t end_count_ = 0;
    bool at_end_of_frame_ = false;
    friend class World;
};
} // namespace platform

// The routine scheduler of one world: which routines wait for what, and resuming them at the
// frame's fixed moments.
#pragma once

#include "platform/core/routine.h"
#include "platform/core/slot_table.h"
#include "platform/core/time.h"
#include "platform/core/timer_queue.h"

#include <cstdint>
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
    Scheduler(World& world, const Time& time) : world_(world), time_(time) {}
    ~Scheduler();

    RoutineHandle start(Component& owner, Routine routine);
    bool alive(uint32_t id, uint32_t generation) const;
    void stop(uint32_t id, uint32_t generation);
    void stop_owner(Component& owner); // every routine of this component
    void stop_all();

    void set_wait(Routine::promise_type& p, WaitKind kind, float amount);
    void wait_next_frame(Routine::promise_type& p)
    {
        p.wait = WaitKind::NextFrame;
        frame_waits_.push_back(Entry{p.id, p.generation, time_.frame_count()});
    }
    void wait_for(Routine::promise_type& p, const RoutineHandle& other);

    // The frame's moments.
    void resume_frame();        // next frame, scaled and real seconds
    void resume_physics_step(); // after a physics step
    void resume_end_of_frame(); // after rendering
    // True while routines waiting for the end of the frame resume: the frame's end is now, and a
    // wait for it begun here ends only at the next frame's.
    bool at_end_of_frame() const { return at_end_of_frame_; }

    size_t live_count() const { return states_.size(); }

private:
    struct State
    {
        Routine::Handle h;
        Component* owner = nullptr;
        uint32_t next_in_owner = 0, prev_in_owner = 0; // the owner's routines, by slot
        bool running = false;
        bool stopped = false;
    };

    struct Entry
    {
        uint32_t id, generation;
        uint64_t stamp; // frame, step or end-of-frame count when the wait began
    };
    struct RoutineWait
    {
        uint32_t id, generation;
        uint32_t awaited_id, awaited_generation;
    };

    void resume(uint32_t id);
    void resume(uint32_t id, State& s); // s: the live state of id
    void finish(uint32_t id);
    void release(uint32_t id);
    void report_error(State& s);
    void wake_waiters_of(uint32_t id, uint32_t generation);
    // Resumes the waits of `list` that began before `count` (of frames, steps or frame ends).
    void process(std::vector<Entry>& list, std::vector<Entry>& scratch, uint64_t count);
    void process_timers(TimerQueue<Entry>& timers, double now);

    World& world_;
    const Time& time_; // the world's
    SlotTable<State> states_;
    std::vector<Entry> frame_waits_, step_waits_, end_waits_;
    std::vector<RoutineWait> routine_waits_;
    TimerQueue<Entry> seconds_waits_, real_seconds_waits_; // by scaled and by real time
    std::vector<Entry> scratch_;
    std::vector<Timer<Entry>> timer_scratch_;
    uint64_t step_count_ = 0;
    uint64_t end_count_ = 0;
    bool at_end_of_frame_ = false;
    friend class World;
};
} // namespace platform

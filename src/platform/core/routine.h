// Routines: coroutines owned by a component; the frame loop resumes them when their wait is due.
// Starting one runs its body at once up to its first wait.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>

namespace platform
{
class Component;
class Scheduler;
enum class WaitKind : uint8_t
{
    None,
    NextFrame,
    Seconds,
    RealSeconds,
    EndOfFrame,
    PhysicsStep,
    Routine
};

class Routine
{
public:
    // The promise holds only the wait the body asked for; the scheduler files it once the body
    // has suspended. Who runs the routine, its id and any error are known to the scheduler while
    // it resumes it, so the frame, read at every resume, stays one cache line for a small body.
    struct promise_type
    {
        float amount = 0; // seconds, for the timed waits
        WaitKind wait{};

        Routine get_return_object()
        {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception(); // hands the error to the scheduler resuming the routine

        // Coroutine frames come from size-class free lists: a steady game starts routines
        // every frame and should not reach the heap for them.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : h_(other.h_) { other.h_ = nullptr; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine()
    {
        if (h_)
            h_.destroy(); // never started
    }
    Handle release()
    {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Tests "none" once the routine has finished or was stopped. Awaiting it waits for its end: a
// waiter resumes at once when it finishes or fails, and at the next frame's routine moment when it
// is stopped (by its handle, by its component's stop-all, or with its object's destruction or
// deactivation). A waiter that is itself stopped leaves its wait with it.
class RoutineHandle
{
public:
    RoutineHandle() = default;
    RoutineHandle(Scheduler* s, uint32_t id, uint32_t generation)
        : scheduler_(s), id_(id), generation_(generation)
    {
    }
    explicit operator bool() const { return alive(); }
    bool alive() const;
    void stop();
    void reset() { *this = RoutineHandle(); }
    uint32_t id() const { return id_; }
    uint32_t generation() const { return generation_; }

    bool await_ready() const { return !alive(); }
    void await_suspend(Routine::Handle waiter) const;
    void await_resume() const {}

private:
    Scheduler* scheduler_ = nullptr;
    uint32_t id_ = 0;
    uint32_t generation_ = 0;
};

struct WaitAwaiter
{
    WaitKind kind;
    float amount = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept
    {
        h.promise().wait = kind;
        h.promise().amount = amount;
    }
    void await_resume() const noexcept {}
};

inline WaitAwaiter next_frame()
{
    return {WaitKind::NextFrame};
}
inline WaitAwaiter wait_seconds(float seconds)
{
    return {WaitKind::Seconds, seconds};
}
inline WaitAwaiter wait_real_seconds(float seconds)
{
    return {WaitKind::RealSeconds, seconds};
}
inline WaitAwaiter end_of_frame()
{
    return {WaitKind::EndOfFrame};
}
inline WaitAwaiter next_physics_step()
{
    return {WaitKind::PhysicsStep};
}
} // namespace platform

// Weak references: an index and a generation into one handle table. A reference to a destroyed
// object or component tests false from the moment the destruction takes effect; nothing dangles.
#pragma once

#include "platform/core/slot_table.h"

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

namespace platform
{
class Handled;

// Thrown by `->` on a missing reference. The frame loop catches it around the one callback or
// routine that used it, reports the fault once and goes on.
class MissingReference : public std::exception
{
public:
    explicit MissingReference(std::string what) : what_(std::move(what)) {}
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

[[noreturn]] void throw_missing_reference(const char* type_name);

// The process-wide table behind every Ref. Slot 0 is never used, so a zero Ref is "none".
class HandleTable
{
public:
    static SlotId acquire(Handled* target) { return table_.emplace(target); }
    // Bumps the generation: every Ref to it is missing from now on.
    static void release(uint32_t index)
    {
        GW_ASSERT(table_.live(index), "a handle released twice or never acquired");
        table_.erase(table_.id_of(index));
    }
    static Handled* resolve(uint32_t index, uint32_t generation)
    {
        Handled* const* target = table_.find(index, generation);
        return target ? *target : nullptr;
    }
    static uint32_t generation(uint32_t index) { return table_.generation(index); }
    static size_t slot_count() { return table_.end_index(); }
    static void reserve(size_t n) { table_.reserve(n); }

private:
    static inline SlotTable<Handled*> table_;
};

// Base of everything a Ref can point at (objects and components).
class Handled
{
public:
    Handled() = default;
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;

    uint32_t handle_index() const { return handle_index_; }
    uint32_t handle_generation() const { return handle_generation_; }
    // True from the destroy call until the destruction takes effect at the end of the frame.
    bool destroy_pending() const { return destroy_pending_; }

protected:
    ~Handled() = default;
    void acquire_handle()
    {
        SlotId id = HandleTable::acquire(this);
        handle_index_ = id.index;
        handle_generation_ = id.generation;
    }
    void release_handle()
    {
        if (handle_index_)
            HandleTable::release(handle_index_);
        handle_index_ = 0;
        handle_generation_ = 0;
    }

    uint32_t handle_index_ = 0;
    uint32_t handle_generation_ = 0;
    bool destroy_pending_ = false;
    friend class World;
};

// A type-erased reference, as fields of any Ref type are stored for loading and remapping.
struct RawRef
{
    uint32_t index = 0;
    uint32_t generation = 0;
    Handled* get() const { return HandleTable::resolve(index, generation); }
    bool operator==(const RawRef&) const = default;
};

template <class T> class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target)
    {
        if (target)
            raw_ = RawRef{target->handle_index(), target->handle_generation()};
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const
    {
        Handled* h = raw_.get();
        return h ? static_cast<T*>(h) : nullptr;
    }
    explicit operator bool() const { return raw_.get() != nullptr; }
    T* operator->() const
    {
        T* p = get();
        if (!p)
            throw_missing_reference(type_label());
        return p;
    }
    T& operator*() const { return *operator->(); }

    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    const RawRef& raw() const { return raw_; }
    RawRef& raw() { return raw_; }
    void reset() { raw_ = {}; }

private:
    static const char* type_label() { return "reference"; }
    RawRef raw_;
};
} // namespace platform

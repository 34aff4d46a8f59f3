// Components: behaviour attached to an object. The frame loop calls the hooks below at the moments
// the engine contract fixes; a derived class overrides the ones it needs (privately is fine).
#pragma once

#include "platform/core/ref.h"

#include <bit>
#include <cstdint>
#include <string_view>

namespace platform
{
class Object;
class Transform;
class World;
class Routine;
class RoutineHandle;
struct TypeInfo;
struct Collision; // defined by the physics room
class Collider;   // defined by the physics room

// The TypeInfo of a registered component or record type (see registry.h).
template <class T> const TypeInfo& type_of();

// Which optional hooks a type really overrides. The base hook clears its bit the first time it
// runs, so the frame loop and copies skip the calls of types that never override it.
enum HookBits : uint32_t
{
    kHookFixedUpdate = 1,
    kHookUpdate = 2,
    kHookLateUpdate = 4,
    kHookAwake = 8,
    kHookEnable = 16,
    kHookDisable = 32,
    kHookStart = 64,
    kHookDestroy = 128,
};

// Moves on each time a base per-frame hook runs and takes its bit off a type.
uint64_t dropped_hook_count();

class Component : public Handled
{
public:
    virtual ~Component();

    Object& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return run_.enabled; }
    void set_enabled(bool enabled);
    bool is_active_and_enabled() const;

    template <class T> T* get_component() const;

    // Routines belong to this component: they end when it is destroyed or its object becomes
    // inactive in hierarchy. Disabling the component does not stop them.
    RoutineHandle start_routine(Routine routine);
    void stop_routine(RoutineHandle& handle);
    void stop_all_routines();

    // Delayed and repeating calls of a registered operation by name, in scaled time.
    void invoke(std::string_view operation, float delay);
    void invoke_repeating(std::string_view operation, float first, float every);
    void cancel_invoke();
    void cancel_invoke(std::string_view operation);
    bool is_invoking(std::string_view operation) const;

protected:
    Component() = default;

    virtual void awake();
    virtual void on_enable();
    virtual void on_disable();
    virtual void start();
    virtual void fixed_update();
    virtual void update();
    virtual void late_update();
    virtual void on_collision_enter(const Collision&) {}
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_destroy();
    virtual void on_transform_parent_changed() {}

private:
    friend class World;
    friend class Object;
    friend class Scheduler;
    friend struct ComponentAccess;

    // What the frame loop tests before each per-frame call, packed so that one compare of one
    // word says whether the component runs.
    struct RunState
    {
        bool enabled = true;
        bool started = false;
        // The object's active_in_hierarchy, kept here so the frame loop reads one cache line.
        bool object_active = false;
        bool dead = false;
    };
    static constexpr RunState kRunning{true, true, true, false};
    bool runs() const { return std::bit_cast<uint32_t>(run_) == std::bit_cast<uint32_t>(kRunning); }

    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint32_t routines_head_ = 0; // intrusive list of this component's routines (scheduler ids)
    RunState run_;
    bool awakened_ = false;
    bool enable_notified_ = false; // on_enable ran and on_disable has not
    bool invoked_ = false;         // has had a delayed call queued at some time
    bool copied_ = false; // made by copying another: its fields' storage goes to the next copy
    // When it joined the live scene, in World::components_ order: look-ups by kind that read
    // several types' lists put their finds back in that order.
    uint32_t joined_ = 0;
    bool listed() const { return joined_ != 0; } // in the world's frame lists, live or not
};

// Lets engine rooms (physics contacts, animation events) call the protected hooks.
struct ComponentAccess
{
    static void collision_enter(Component& c, const Collision& col) { c.on_collision_enter(col); }
    static void trigger_enter(Component& c, Collider& other) { c.on_trigger_enter(other); }
};
} // namespace platform

#include "platform/core/object.h"

namespace platform
{
template <class T> T* Component::get_component() const
{
    return object_->get_component<T>();
}
} // namespace platform

/*
 * Passes a component's calls on to its owner: the transform comes from the object, while enabling,
 * routines and delayed calls go through the world. The base hooks do the real work here. They
 * clear their bit in the TypeInfo that components of one type share, so a single run speaks for
 * the whole type.
 */
#include "platform/core/component.h"

#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/core/world.h"

namespace platform
{
Component::~Component() = default;

Transform& Component::transform() const
{
    return object_->transform();
}
World& Component::world() const
{
    return object_->world();
}

void Component::set_enabled(bool enabled)
{
    world().set_component_enabled(*this, enabled);
}

bool Component::is_active_and_enabled() const
{
    // Does not ask whether start() has run, so a component still waiting for it can pass; runs()
    // also needs run_.started.
    return run_.enabled && !run_.dead && object_->active_in_hierarchy();
}

namespace
{
uint64_t g_dropped_hooks = 0;
}

uint64_t dropped_hook_count()
{
    return g_dropped_hooks;
}

// The base hooks run only for types that do not override them: they take the type off the
// frame loop's lists for good (the per-frame ones at the lists' next pass).
void Component::fixed_update()
{
    // An override must not call this base version, or the bit goes for a type that does need the
    // hook.
    type_->hooks &= ~kHookFixedUpdate;
    ++g_dropped_hooks;
}
void Component::update()
{
    type_->hooks &= ~kHookUpdate;
    ++g_dropped_hooks;
}
void Component::late_update()
{
    type_->hooks &= ~kHookLateUpdate;
    ++g_dropped_hooks;
}
void Component::awake()
{
    // Not counted: dropped_hook_count() follows the three per-frame hooks only.
    type_->hooks &= ~kHookAwake;
}
void Component::on_enable()
{
    type_->hooks &= ~kHookEnable;
}
void Component::on_disable()
{
    type_->hooks &= ~kHookDisable;
}
void Component::start()
{
    type_->hooks &= ~kHookStart;
}
void Component::on_destroy()
{
    type_->hooks &= ~kHookDestroy;
}

RoutineHandle Component::start_routine(Routine routine)
{
    return world().scheduler().start(*this, std::move(routine));
}

void Component::stop_routine(RoutineHandle& handle)
{
    handle.stop();
    // Empties the caller's own handle, which is why it comes by reference.
    handle.reset();
}

void Component::stop_all_routines()
{
    world().scheduler().stop_owner(*this);
}

void Component::invoke(std::string_view operation, float delay)
{
    world().invoke(*this, operation, delay, 0, false);
}

void Component::invoke_repeating(std::string_view operation, float first, float every)
{
    world().invoke(*this, operation, first, every, true);
}

void Component::cancel_invoke()
{
    world().cancel_invoke(*this);
}
void Component::cancel_invoke(std::string_view operation)
{
    world().cancel_invoke(*this, operation);
}
bool Component::is_invoking(std::string_view operation) const
{
    return world().is_invoking(*this, operation);
}
} // namespace platform

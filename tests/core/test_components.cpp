/*
 * Describes the fields and operations of the test components to the registry by name;
 * register_test_components must run before a test can rely on those descriptions.
 */
#include "test_components.h"

namespace coretest
{
GW_COMPONENT(Recorder)
{
    GW_FIELD(label);
    GW_FIELD(counter);
    GW_FIELD(tune);
    GW_OP(Bump);
    GW_OP(Add);
    // Push is overloaded, so the cast picks which member function is meant; both are then
    // registered under one name.
    reg.op<static_cast<void (Recorder::*)(int)>(&Recorder::Push)>("Push");
    reg.op<static_cast<void (Recorder::*)(int, platform::vec3)>(&Recorder::Push)>("Push");
}

GW_COMPONENT(Linker)
{
    GW_FIELD(target);
    GW_FIELD(recorder);
    GW_FIELD(list);
    GW_FIELD(index).index_of("list");
    GW_FIELD(speed).min(0.0f);
}

GW_COMPONENT(Needy)
{
    GW_FIELD(must).required();
}

GW_COMPONENT(Plain) {}

GW_RECORD(Tuned::Step)
{
    GW_FIELD(count).min(1);
    GW_FIELD(times);
}

GW_COMPONENT(Tuned)
{
    GW_FIELD(steps);
    GW_FIELD(weights).min(0.0f);
    GW_FIELD(title);
}

void register_test_components()
{
    GW_REGISTER(Recorder);
    GW_REGISTER(Linker);
    GW_REGISTER(Needy);
    GW_REGISTER(Plain);
    GW_REGISTER(Tuned::Step);
    GW_REGISTER(Tuned);
}
} // namespace coretest

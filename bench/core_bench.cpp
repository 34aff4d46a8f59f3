// Engine core costs: per-frame calls, copies, routines, and whether a steady frame allocates.
#include "alloc_counter.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/core/services.h"
#include "platform/core/world.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace bench
{
using namespace platform;

class Spinner : public Component
{
public:
    int ticks = 0;

private:
    void update() override { ++ticks; }
};

class Passive : public Component
{
public:
    float value = 1;
    Ref<Object> link;
};

GW_COMPONENT(Spinner)
{
    GW_FIELD(ticks);
}
GW_COMPONENT(Passive)
{
    GW_FIELD(value);
    GW_FIELD(link);
}

void register_core_bench_types()
{
    GW_REGISTER(Spinner);
    GW_REGISTER(Passive);
}

Routine tick(int& n)
{
    for (;;)
    {
        ++n;
        co_await next_frame();
    }
}

// A 10-object template: a root with nine children, each with a component, linked to its root.
Object& make_template(World& w)
{
    Object& root = w.create_template("Unit");
    w.add_component_dormant(root, type_of<Spinner>());
    for (int i = 0; i < 9; ++i)
    {
        Object& c = w.create_dormant("Part", &root);
        auto* p = static_cast<Passive*>(w.add_component_dormant(c, type_of<Passive>()));
        p->link = Ref<Object>(root);
    }
    return root;
}

void BM_Update10k(benchmark::State& state)
{
    set_log_quiet(true);
    Services services;
    World w{services};
    for (int i = 0; i < 10000; ++i)
        w.create_object("S").add_component<Spinner>();
    w.frame(1.0 / 60);
    for (auto _ : state)
        w.frame(1.0 / 60);
    state.counters["ns_per_component"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Update10k)->Unit(benchmark::kMicrosecond);

void BM_InstantiateDestroy1k(benchmark::State& state)
{
    set_log_quiet(true);
    Services services;
    World w{services};
    Object& tmpl = make_template(w);
    std::vector<Object*> made;
    made.reserve(1000);
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
            made.push_back(
                &w.instantiate(tmpl, vec3(static_cast<float>(i), 0, 0), quat(1, 0, 0, 0)));
        for (Object* o : made)
            w.destroy(*o);
        made.clear();
        w.frame(1.0 / 60);
    }
}
BENCHMARK(BM_InstantiateDestroy1k)->Unit(benchmark::kMicrosecond);

void BM_Routines10k(benchmark::State& state)
{
    set_log_quiet(true);
    Services services;
    World w{services};
    auto* owner = w.create_object("Owner").add_component<Passive>();
    int n = 0;
    for (int i = 0; i < 10000; ++i)
        owner->start_routine(tick(n));
    w.frame(1.0 / 60);
    for (auto _ : state)
        w.frame(1.0 / 60);
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_Routines10k)->Unit(benchmark::kMicrosecond);

// A frame with per-frame calls, routines, delayed calls, and 100 copies made and destroyed.
void BM_SteadyFrame(benchmark::State& state)
{
    set_log_quiet(true);
    Services services;
    World w{services};
    Object& tmpl = make_template(w);
    for (int i = 0; i < 1000; ++i)
        w.create_object("S").add_component<Spinner>();
    auto* owner = w.create_object("Owner").add_component<Passive>();
    int n = 0;
    for (int i = 0; i < 1000; ++i)
        owner->start_routine(tick(n));
    std::vector<Object*> made;
    made.reserve(100);
    auto one_frame = [&] {
        for (int i = 0; i < 100; ++i)
            made.push_back(&w.instantiate(tmpl, vec3(0), quat(1, 0, 0, 0)));
        for (Object* o : made)
            w.destroy(*o);
        made.clear();
        w.frame(1.0 / 60);
    };
    for (int i = 0; i < 120; ++i) // warm up: pools and lists reach their size
        one_frame();
    long long before = allocation_count();
    for (auto _ : state)
        one_frame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocation_count() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);
// [SECTION] References: what the same work costs without the engine, measured in the same run.
struct PlainBase
{
    virtual ~PlainBase() = default;
    virtual void update() = 0;
};
// As big as the engine's Spinner, so that both loops touch as much memory.
struct PlainSpinner final : PlainBase
{
    int ticks = 0;
    unsigned char rest[sizeof(Spinner) - sizeof(PlainBase) - sizeof(int)];
    void update() override { ++ticks; }
};
// A game has many overrides. With only one the compiler guesses the target and turns the call
// into a compare and an inlined increment, which is no virtual call at all.
struct PlainOther final : PlainBase
{
    int ticks = 0;
    void update() override { --ticks; }
};
PlainBase* make_plain_other()
{
    return new PlainOther;
}

// A virtual call on each of 10,000 objects allocated one by one and visited in shuffled order:
// the per-frame calls of a plain object-oriented game loop.
void BM_VirtualCall10k(benchmark::State& state)
{
    std::vector<std::unique_ptr<PlainBase>> owned;
    for (int i = 0; i < 10000; ++i)
        owned.push_back(std::make_unique<PlainSpinner>());
    std::vector<PlainBase*> order;
    for (auto& o : owned)
        order.push_back(o.get());
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (auto _ : state)
        for (PlainBase* o : order)
            o->update();
    benchmark::DoNotOptimize(order.data());
}
BENCHMARK(BM_VirtualCall10k)->Unit(benchmark::kMicrosecond);

// 10,000 plain new and delete of an object and its component's bytes: what BM_InstantiateDestroy1k
// (1,000 copies of a 10-object template: a root with a Spinner, nine parts with a Passive) would
// cost as bare allocations.
void BM_NewDelete10k(benchmark::State& state)
{
    using Root = std::array<unsigned char, sizeof(Object) + sizeof(Spinner)>;
    using Part = std::array<unsigned char, sizeof(Object) + sizeof(Passive)>;
    std::vector<void*> made;
    made.reserve(10000);
    for (auto _ : state)
    {
        for (int i = 0; i < 10000; ++i)
            made.push_back(i % 10 == 0 ? static_cast<void*>(new Root) : new Part);
        benchmark::DoNotOptimize(made.data());
        for (size_t i = 0; i < made.size(); ++i)
            if (i % 10 == 0)
                delete static_cast<Root*>(made[i]);
            else
                delete static_cast<Part*>(made[i]);
        made.clear();
    }
}
BENCHMARK(BM_NewDelete10k)->Unit(benchmark::kMicrosecond);
} // namespace bench

// Rendering the real run scene: six enemy units, their effects and the HUD at 1280 x 720, drawn
// by the window backend (in the window when there is a display, else offscreen), against a bare
// reference of instanced lit cubes drawn the same way in the same run.
#include "alloc_counter.h"
#include "damage/destruction_module_handler.h"
#include "game_services.h"
#include "platform/app/window.h"
#include "platform/core/services.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "run_scene.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
using namespace platform;

constexpr int kUnits = 6;
constexpr int kMaxWarmUpFrames = 60 * 90; // the bot plays until that many units are out

std::unique_ptr<WindowBackend> open_backend(benchmark::State& state, World& world)
{
    BackendOptions options;
    const char* display = std::getenv("DISPLAY");
    options.offscreen = !(display && *display);
    std::string error;
    auto backend = WindowBackend::create(options, &error);
    if (!backend || !backend->attach(world))
    {
        state.SkipWithError(("no renderer: " + error).c_str());
        return nullptr;
    }
    return backend;
}

int enemy_units(const World& world)
{
    std::vector<game::DestructionModuleHandler*> units;
    world.find_objects_of_type(units);
    int n = 0;
    for (const game::DestructionModuleHandler* u : units)
        n += u->playerSide == game::DestructionModuleHandler::PlayerSide::Enemy &&
             !u->moduleIsDestroyed;
    return n;
}

void draw_frames(benchmark::State& state, World& world, FrameBackend& backend,
                 const std::function<void()>& frame)
{
    frame();
    backend.present(world);
    // Allocations of the frame itself and of drawing it, apart: the second holds the GL
    // driver's own (the software renderer's), which GW_ALLOC_TRACE tells from ours by stack.
    long long in_frames = 0, in_draws = 0;
    for (auto _ : state)
    {
        long long before = bench::allocation_count();
        frame();
        long long drawn = bench::allocation_count();
        bench::trace_allocations(true);
        backend.present(world);
        bench::trace_allocations(false);
        in_frames += drawn - before;
        in_draws += bench::allocation_count() - drawn;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = static_cast<double>(in_frames) / n;
    state.counters["draw_allocs_per_frame"] = static_cast<double>(in_draws) / n;
}

void BM_RenderRunScene(benchmark::State& state)
{
    bench::RunScene run;
    auto backend = open_backend(state, run.world);
    if (!backend)
        return;
    if (!run.start())
    {
        state.SkipWithError(run.error.c_str());
        return;
    }
    int frames = 0;
    while (enemy_units(run.world) < kUnits && frames++ < kMaxWarmUpFrames)
        run.frame();
    state.counters["units"] = enemy_units(run.world);
    draw_frames(state, run.world, *backend, [&] { run.frame(); });
    state.counters["draws"] = backend->renderer()->stats().draw_calls;
}
BENCHMARK(BM_RenderRunScene)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

// 2,000 lit, shadowed cubes of one material under one camera: what the renderer does at its
// plainest, one instanced draw.
void BM_RenderCubesReference(benchmark::State& state)
{
    bench::GameServices services;
    World world{services};
    auto backend = open_backend(state, world);
    if (!backend)
        return;
    Object& cam = world.create_object("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().set_position({0, 12, -20});
    cam.transform().set_rotation(euler(30, 0, 0));
    cam.add_component<Camera>();
    world.create_object("Sun").add_component<Light>();
    auto paint = make_material("paint", {0.9f, 0.4f, 0.3f, 1});
    for (int i = 0; i < 2000; ++i)
    {
        Object& o = world.create_object("box");
        o.transform().set_local_position({float(i % 50) - 25, 0.5f, float(i / 50) * 1.5f});
        auto* r = o.add_component<MeshRenderer>();
        r->mesh = std::string("box");
        r->set_material(paint);
    }
    draw_frames(state, world, *backend, [&] { world.frame(1.0 / 60); });
}
BENCHMARK(BM_RenderCubesReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);
} // namespace

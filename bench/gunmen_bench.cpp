// The enemies' fire: a frame of a six-unit back-view wave whose gunmen, with four gunmen on foot
// walking to their posts, all aim and fire at the player's car at once, physics and the shots'
// flights and hits included.
#include "enemies/enemy_shoot_rig_handler.h"
#include "enemies/human_crowd_handler.h"
#include "fight_scene.h"
#include "platform/core/world.h"
#include "run_scene_setup.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The run's spawner and the player's car, kept whole whatever hits it, and a crowd of four.
constexpr const char* kScene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 7, -13]},
     "components": [{"type": "Camera"}, {"type": "CameraMovement", "cameraRefs": ["#v0", "#v1"]}]},
    {"name": "V0", "id": "v0"}, {"name": "V1", "id": "v1"},
    {"prefab": "game_manager"},
    {"name": "Parallax", "components": [{"type": "ParallaxHandler"}]},
    {"prefab": "fight", "children": [{"name": "PlayerCar", "children": [{"name": "Frame",
      "children": [{"name": "Body", "components": [
        {"type": "HealthHandler", "startHealth": 1000000000}]}]}]}]},
    {"prefab": "enemy_waves"},
    {"name": "HumanCrowd", "components": [{"type": "HumanCrowdHandler",
      "humoidEnemy": "prefab:enemy_humanoid",
      "humoindInitCrowdPoints": ["#hs0", "#hs1", "#hs2", "#hs3"],
      "humoindCrowdTargetPoints": ["#ht0", "#ht1", "#ht2", "#ht3"]}],
     "children": [
      {"name": "S0", "id": "hs0", "transform": {"position": [-7.5, 0, 16]}},
      {"name": "S1", "id": "hs1", "transform": {"position": [-8.5, 0, 23]}},
      {"name": "S2", "id": "hs2", "transform": {"position": [7.5, 0, 28]}},
      {"name": "S3", "id": "hs3", "transform": {"position": [-6.5, 0, 31]}},
      {"name": "T0", "id": "ht0", "transform": {"position": [-7.5, 0, 4]}},
      {"name": "T1", "id": "ht1", "transform": {"position": [-8.5, 0, 11]}},
      {"name": "T2", "id": "ht2", "transform": {"position": [7.5, 0, 16]}},
      {"name": "T3", "id": "ht3", "transform": {"position": [-6.5, 0, 19]}}]}]})";

void BM_GunmenVolley(benchmark::State& state)
{
    RunSceneSetup setup(state, "gw-gunmen");
    if (!setup.ready)
        return;
    bench::FightScene fight(state, kScene, setup.folder);
    if (!fight.loaded)
        return;
    std::unique_ptr<platform::World>& world = fight.world;
    game::EnemyCrowdHandler* spawner = game::EnemyCrowdHandler::instance.get();
    if (!spawner)
    {
        state.SkipWithError("no spawner");
        return;
    }
    // The run's opening wave makes way for six from behind: four of them carry a gunman (the
    // police car's passenger, the quad bike's pillion, the van's rifleman, the jeep's machine
    // gunner) and both bike riders aim.
    bench::back_view_waves_of_six(*world, *spawner, 1);
    // Every gunman aims from the first moment and keeps aiming: a volley with no pauses.
    std::vector<game::EnemyShootRigHandler*> rigs;
    world->find_objects_of_type(rigs);
    if (rigs.size() != 8)
    {
        state.SkipWithError(
            ("expected eight gunmen, found " + std::to_string(rigs.size())).c_str());
        return;
    }
    for (game::EnemyShootRigHandler* rig : rigs)
    {
        rig->shootDelay.assign(3, 0.1f);
        rig->aimShootTime.assign(3, 1e6f);
        rig->tuning.timing_spread = 0;
    }
    for (int i = 0; i < 240; ++i) // past the run-ins, every aim steady
        world->frame(1.0 / 60);
    std::vector<double> ms;
    ms.reserve(1 << 16);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        world->frame(1.0 / 60);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    int steady = 0;
    for (game::EnemyShootRigHandler* rig : rigs)
        steady += rig->canShoot ? 1 : 0;
    double sum = 0;
    for (double m : ms)
        sum += m;
    std::sort(ms.begin(), ms.end());
    state.counters["gunmen_firing"] = steady;
    state.counters["ms_per_frame"] = ms.empty() ? 0 : sum / static_cast<double>(ms.size());
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}
BENCHMARK(BM_GunmenVolley)->Unit(benchmark::kMillisecond)->Iterations(1200);
} // namespace

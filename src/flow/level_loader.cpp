#include "flow/level_loader.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/data/settings_store.h"

namespace game
{
namespace
{
constexpr int kMainMenuScene = 1;
constexpr int kHighestScene = 3;
} // namespace

GW_COMPONENT(LevelLoader) {}

void LevelLoader::awake()
{
    platform::SettingsStore& store = platform::settings();
    // Below 1 would open the loader itself again, over and over: treated like a value too high.
    if (!store.has_key("sceneNumber") || store.get_int("sceneNumber") > kHighestScene ||
        store.get_int("sceneNumber") < kMainMenuScene)
        store.set_int("sceneNumber", kMainMenuScene);
    world().load_scene(store.get_int("sceneNumber"));
}
} // namespace game

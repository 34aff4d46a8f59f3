#include "flow/level_loader.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/settings_store.h"

namespace game
{
namespace
{
constexpr int kMainMenuScene = 1;
} // namespace

GW_COMPONENT(LevelLoader) {}

void LevelLoader::awake()
{
    platform::SettingsStore& store = world().services().settings();
    if (!store.has_key("sceneNumber"))
        store.set_int("sceneNumber", kMainMenuScene);
    // A stored value that names no scene after this one (the loader itself, a scene the build
    // does not have, a text) would leave the game black on every launch: open the main menu.
    const platform::SettingValue& stored = store.all().find("sceneNumber")->second;
    const int32_t* index = std::get_if<int32_t>(&stored);
    if (!index || *index < kMainMenuScene || *index >= world().scene_count())
    {
        platform::log_warning("LevelLoader: the stored sceneNumber " +
                              (index ? std::to_string(*index) : std::string("(not an integer)")) +
                              " is no scene of this build: opening the main menu");
        store.set_int("sceneNumber", kMainMenuScene);
    }
    world().load_scene(store.get_int("sceneNumber"));
}
} // namespace game

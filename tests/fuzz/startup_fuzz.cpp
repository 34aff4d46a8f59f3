// Any bytes as the save file, then the game's own start-up on it: the main menu opens (the
// controller loads the record, the interface locks and frames the buttons), then the run scene,
// whose run ends so that the unlock bar moves and may grant the next unlock. Whatever the record
// holds, nothing may crash, and a record the game refuses must have been kept aside.
#include "flow/game_manager.h"
#include "flow/save_system.h"
#include "game_types.h"
#include "platform/anim/clip.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/disk_writer.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/layer_mask.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr double kDt = 1.0 / 60;
constexpr double kLongDt = 0.1; // the end-of-run screen only waits and counts up
constexpr int kMainMenu = 1, kRunScene = 2;
std::string folder;
std::string assets = GW_ROOT_DIR "/assets";

void step(platform::World& world, int frames, double dt = kDt)
{
    for (int i = 0; i < frames; ++i)
        world.frame(dt);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    game::register_game_types();
    std::string pattern = (std::filesystem::temp_directory_path() / "gw-fuzz-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    platform::set_log_quiet(true);
    platform::set_log_recorder([](platform::LogLevel, std::string_view) {});
    platform::set_clip_folder(assets + "/anim");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a first launch over a data folder that holds only this save.
    platform::disk_writer().flush();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    platform::Services services;
    services.set_data_folder(folder);
    const std::string save = game::SaveSystem::gm_path(services);
    std::ofstream(save, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    platform::AssetLibrary library(assets);
    std::vector<std::string> errors;
    if (!library.read_build_list(errors))
        std::abort();
    services.clips().set_assets_dir(assets);
    std::string error;
    if (!platform::load_project_layers(assets + "/project.json", services.layers(), error))
        std::abort();
    platform::World world{services};
    platform::install_scene_builder(world, library);
    if (!world.load_scene_now(kMainMenu))
        std::abort();
    step(world, 3);
    if (!world.load_scene_now(kRunScene))
        std::abort();
    step(world, 3);
    if (game::GameManager* gm = game::GameManager::instance.get())
    {
        for (int kill = 0; kill < 60; ++kill)
            gm->RegisterKill();
        gm->GameOver();
    }
    step(world, 40, kLongDt); // the end-of-run screen and the unlock bar
    // What the game plays from is a record it accepts; anything else went aside first.
    std::optional<game::DataHolder> on_disk = game::SaveSystem::peek(save);
    if (!on_disk)
        std::abort();
    return 0;
}

// The real run scene as a benchmark sees it: the game's assets, a fresh data folder, the autoplay
// bot at the controls, set up as the program's own run does.
#pragma once

#include "bot/autoplay.h"
#include "damage/health_handler.h"
#include "fight_scene.h"
#include "game_services.h"
#include "platform/anim/clip.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/layer_mask.h"
#include "platform/ui/interface.h"
#include "temp_data.h"

#include <string>
#include <vector>

namespace bench
{
struct RunScene
{
    static constexpr double dt = 1.0 / 60;
    // In this order: the world goes first, while its data folder and templates are still there.
    TempData data;
    platform::AssetLibrary library{GW_SOURCE_DIR "/assets"};
    game::Autoplay bot;
    bench::GameServices services{data.folder};
    platform::World world{services};
    std::string error; // set when the assets or the run scene do not load

    RunScene()
    {
        platform::set_clip_folder(GW_SOURCE_DIR "/assets/anim");
        std::vector<std::string> errors;
        if (!library.read_build_list(errors))
        {
            error = errors.empty() ? "the build list did not load" : errors.front();
            return;
        }
        if (!services.error.empty())
        {
            error = services.error;
            return;
        }
        // The runner points the bot at the assets; here it is told its tuning file itself.
        if (!bot.load_tuning(GW_SOURCE_DIR "/assets/bot/autoplay.json"))
        {
            error = "the bot's tuning did not load";
            return;
        }
        platform::install_scene_builder(world, library);
        world.subsystem<platform::InterfaceEvents>();
        world.before_input_sample = [this] { bot.step(world); };
    }
    // Loads the run scene and runs its first frame (after a renderer, if any, is attached).
    bool start()
    {
        if (error.empty() && !world.load_scene_now(2))
            error = "the run scene did not load";
        if (!error.empty())
            return false;
        world.frame(dt);
        return true;
    }
    // After start(): the heaviest scene, the full arsenal against back-view waves of six, with the
    // player's car kept whole whatever hits it, so that the fight never ends.
    bool arm_full_arsenal()
    {
        if (!full_arsenal(world))
        {
            error = "the run scene has no spawner, upgrades or player's car";
            return false;
        }
        std::vector<game::HealthHandler*> parts;
        game::PlayerWeaponController::instance->object().get_components_in_children(parts);
        for (game::HealthHandler* part : parts)
            part->startHealth = part->currentHealth = 1e9f;
        return true;
    }
    RunScene(const RunScene&) = delete;
    RunScene& operator=(const RunScene&) = delete;

    void frame() { world.frame(dt); }
};
} // namespace bench

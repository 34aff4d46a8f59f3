// Services for a benchmark's world on the game's assets: the game's physics layers and icons loaded
// and its sounds found, as the program's own run sets them up, over the data folder given (the
// default one when none is).
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/services.h"
#include "platform/physics/layer_mask.h"
#include "platform/ui/icons.h"

#include <string>

namespace bench
{
struct GameServices : platform::Services
{
    std::string error; // set when the project's layers do not load
    explicit GameServices(const std::string& data_folder = {})
    {
        set_data_folder(data_folder);
        platform::load_project_layers(GW_SOURCE_DIR "/assets/project.json", layers(), error);
        clips().set_assets_dir(GW_SOURCE_DIR "/assets");
        // The icons by their full path, as the runner names them: the default path is the working
        // folder's, and a bench run elsewhere would fault on every icon a panel shows.
        if (std::string icon_error;
            !icons().use_file(GW_SOURCE_DIR "/assets/icons.json", icon_error) && error.empty())
            error = icon_error;
    }
};
} // namespace bench

// What a benchmark of the run scene needs before its first world: a temporary data folder for the
// settings store and the save, quiet logs, the sound clips and the project's layers.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/data/data_folder.h"
#include "platform/data/settings_store.h"
#include "platform/physics/layer_mask.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

struct RunSceneSetup
{
    std::string folder;
    bool ready = false;

    RunSceneSetup(benchmark::State& state, const char* name)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        folder = ::mkdtemp(pattern.data());
        platform::set_data_folder(folder);
        platform::settings().open(folder);
        platform::set_log_quiet(true);
        // The benchmark's worlds load the game's layers themselves (GameServices): checked here.
        std::string error;
        platform::LayerSettings layers;
        ready = platform::load_project_layers(GW_SOURCE_DIR "/assets/project.json", layers, error);
        if (!ready)
            state.SkipWithError(error.c_str());
    }
    ~RunSceneSetup()
    {
        platform::set_data_folder("");
        std::filesystem::remove_all(folder);
    }
    RunSceneSetup(const RunSceneSetup&) = delete;
    RunSceneSetup& operator=(const RunSceneSetup&) = delete;
};

// What a benchmark of the run scene needs before its first world: a temporary data folder for the
// settings store and the save (its worlds' services are made on it: GameServices(folder)), quiet
// logs, the sound clips and the project's layers.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/data/disk_writer.h"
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
        platform::disk_writer().flush(); // nothing is on its way into the folder as it goes
        std::filesystem::remove_all(folder);
    }
    RunSceneSetup(const RunSceneSetup&) = delete;
    RunSceneSetup& operator=(const RunSceneSetup&) = delete;
};

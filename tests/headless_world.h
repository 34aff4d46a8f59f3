// A world for tests: headless, fixed dt, scenes and templates from a fixture folder or text.
#pragma once

#include "game_data_folder.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"

#include <optional>
#include <string>
#include <vector>

struct HeadlessWorld
{
    platform::Services services;
    std::optional<GameDataFolder> game_data; // the game's data folder and layers, when asked for
    platform::World world{services};
    platform::AssetLibrary library{GW_FIXTURES};
    std::vector<std::string> errors;
    double dt = 1.0 / 60.0;

    HeadlessWorld() { platform::install_scene_builder(world, library); }
    // Over a fresh data folder of its own, with the game's layers: "gw-<tag>-XXXXXX".
    explicit HeadlessWorld(const std::string& game_data_tag)
        : game_data(std::in_place, game_data_tag, services)
    {
        platform::install_scene_builder(world, library);
    }

    // Builds a scene file of tests/fixtures/ (a path relative to it); false on a data fault.
    bool load(const std::string& fixture)
    {
        errors.clear();
        return library.build_scene_file(world, std::string(GW_FIXTURES) + "/" + fixture, errors);
    }
    bool load_text(const std::string& text)
    {
        errors.clear();
        return library.build_scene_text(world, text, "inline.json", errors);
    }
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            world.frame(dt);
    }
    std::string all_errors() const
    {
        std::string s;
        for (const std::string& e : errors)
            s += e + "\n";
        return s;
    }
};

// Scenes and templates from the JSON files of assets/: builds objects through the field registry,
// resolves references by local id, component and template, and refuses bad data whole, with one
// message per fault naming the file, the object path and the field.
#pragma once

#include "platform/core/ref.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class World;
class Object;
class LoadContext;

class AssetLibrary
{
public:
    explicit AssetLibrary(std::string assets_dir);

    const std::string& dir() const { return dir_; }
    // assets/scenes/build.json: {"scenes": ["loader.json", ...]} in build-index order.
    bool read_build_list(std::vector<std::string>& errors);
    int scene_count() const { return static_cast<int>(scenes_.size()); }

    // Builds and wakes a scene of the build list / a scene file; nothing is built on a fault.
    bool build_scene(World& world, int build_index, std::vector<std::string>& errors);
    bool build_scene_file(World& world, const std::string& path, std::vector<std::string>& errors);
    // Builds the entries of a JSON text (a scene: {"objects": [...]}) as if it were a file.
    bool build_scene_text(World& world, std::string_view text, const std::string& label,
                          std::vector<std::string>& errors);

    // The template of assets/prefabs/<name>.json, loaded on first use and kept for the process.
    Object* prefab(World& world, std::string_view name, std::vector<std::string>& errors);

private:
    struct Loading;
    Object* load_prefab(World& world, const std::string& name, LoadContext& outer);

    std::string dir_;
    std::vector<std::string> scenes_;
    std::map<std::string, Ref<Object>, std::less<>> prefabs_;
    std::vector<std::string> loading_; // prefabs being loaded, to catch cycles
};

// The debug dump: the live scene (or one tree) with every registered field, as JSON text in the
// same shape the loader reads (references as object paths).
std::string dump_scene(const World& world);
std::string dump_tree(const Object& root);

// Makes World::load_scene build from this library; faults go to the world's fault list (and the
// log). A refused scene is then handed to `on_refused` with its faults, which decides what the
// player sees instead.
using SceneRefused =
    std::function<void(World&, int build_index, const std::vector<std::string>& faults)>;
void install_scene_builder(World& world, AssetLibrary& library, SceneRefused on_refused = {});
} // namespace platform

// What the player gets when a scene's data is refused. The first scene of the process and the
// main menu leave nothing to fall back on: a headless run ends with the faults and a non-zero
// exit, a window shows them on screen. Any other scene goes back to the main menu, the faults
// in the log.
#pragma once

#include <string>
#include <vector>

namespace platform
{
class World;
class AssetLibrary;

class SceneRefusals
{
public:
    static constexpr int kMainMenuScene = 1; // build index of the main menu

    explicit SceneRefusals(AssetLibrary& library) : library_(&library) {}
    void set_windowed(bool windowed) { windowed_ = windowed; }

    void refused(World& world, int build_index, const std::vector<std::string>& faults);
    void loaded(int build_index);

    // Nothing can be played: the faults of the scene that could not be replaced.
    bool fatal() const { return fatal_; }
    // A headless run stops at a fatal refusal; a window keeps showing it until it is closed.
    bool ends_run() const { return fatal_ && !windowed_; }
    const std::vector<std::string>& faults() const { return faults_; }

private:
    void show_on_screen(World& world) const;

    AssetLibrary* library_;
    bool windowed_ = false;
    bool any_loaded_ = false;
    bool fatal_ = false;
    std::vector<std::string> faults_;
};
} // namespace platform

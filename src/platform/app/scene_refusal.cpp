/*
 * Decides what follows a refused scene: a retreat to the main menu or a fatal state. A successful
 * load sets a flag, and a later refusal reads it to tell whether there is anything to go back to.
 * In a fatal state the faults are kept for the caller, and a windowed run also gets them as a
 * small scene built in memory as JSON and handed to the asset library. The windowed setting must
 * therefore be in place before a refusal arrives.
 */
#include "platform/app/scene_refusal.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"

#include <nlohmann/json.hpp>

namespace platform
{
namespace
{
constexpr size_t kShownFaults = 8; // the rest is in the log file

// A box of the given size, centred `y` pixels above the screen's centre (or filling it).
Json rect(bool fill, float y, Json size)
{
    // Equal anchors of 0.5 pin the box to the centre, so `size` is its real size; anchors 0 to 1
    // stretch it, and `size` is then added to the parent's, so {0, 0} fills it exactly.
    const float lo = fill ? 0.0f : 0.5f, hi = fill ? 1.0f : 0.5f;
    return {{"type", "RectTransform"},    {"anchorMin", {lo, lo}},
            {"anchorMax", {hi, hi}},      {"pivot", {0.5, 0.5}},
            {"anchoredPosition", {0, y}}, {"sizeDelta", std::move(size)}};
}

Json text_entry(const std::string& name, Json rect_transform, const std::string& text, int size,
                const char* colour, const char* alignment)
{
    return {{"name", name},
            {"components",
             {std::move(rect_transform),
              {{"type", "Text"},
               {"text", text},
               {"fontSize", size},
               {"color", colour},
               {"alignment", alignment},
               {"wrap", true}}}}};
}
} // namespace

void SceneRefusals::loaded(int)
{
    any_loaded_ = true;
}

void SceneRefusals::refused(World& world, int build_index, const std::vector<std::string>& faults)
{
    // The menu is excluded because falling back to it from its own refusal would repeat without
    // end.
    if (any_loaded_ && build_index != kMainMenuScene)
    {
        log_error("scene " + std::to_string(build_index) +
                  " could not be loaded: back to the main menu");
        world.load_scene(kMainMenuScene);
        return;
    }
    // Nothing here clears this again, so a later successful load leaves the run fatal.
    fatal_ = true;
    faults_ = faults;
    log_error("scene " + std::to_string(build_index) + " could not be loaded: nothing to play");
    if (windowed_)
        show_on_screen(world);
}

void SceneRefusals::show_on_screen(World& world) const
{
    std::string body;
    for (size_t i = 0; i < faults_.size() && i < kShownFaults; ++i)
        body += faults_[i] + "\n";
    // With 10 faults, 8 are listed and the last line says "... and 2 more".
    if (faults_.size() > kShownFaults)
        body +=
            "... and " + std::to_string(faults_.size() - kShownFaults) + " more in the log file\n";
    // Built from engine types only, with the texts set as values: no fault text can break it.
    Json scene = {
        {"objects",
         {{{"name", "Main Camera"},
           {"tag", "MainCamera"},
           {"components",
            {{{"type", "Camera"},
              {"backgroundColor", "#14161c"},
              {"horizonColor", "#14161c"},
              {"fog", false}}}}},
          {{"name", "Canvas"},
           {"components", {{{"type", "Canvas"}}, rect(true, 0, {0, 0})}},
           {"children",
            {text_entry("Title", rect(false, 280, {1160, 80}), "The game data could not be loaded",
                        40, "#ffcc33", "MiddleCenter"),
             text_entry("Faults", rect(false, -40, {1160, 520}), body, 18, "#e8ecf2",
                        "UpperLeft")}}}}}};
    std::vector<std::string> errors;
    if (!library_->build_scene_text(world, scene.dump(), "refusal screen", errors))
        for (const std::string& e : errors)
            log_error(e);
}
} // namespace platform

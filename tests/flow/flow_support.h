// Test helpers for the game flow: a headless world over a fresh data folder (settings store and
// save file), recorders for analytics, haptics and the log, and a save record written in advance.
#pragma once

#include "flow/flow_report.h"
#include "flow/game_manager.h"
#include "flow/save_system.h"
#include "headless_world.h"
#include "platform/core/log.h"
#include "platform/data/analytics.h"
#include "platform/data/disk_writer.h"
#include "platform/data/haptics.h"
#include "platform/data/settings_store.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace flowtest
{
inline std::string read_text(const std::string& path)
{
    platform::disk_writer().flush();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class FixedSave final : public game::SaveSource
{
public:
    explicit FixedSave(game::DataHolder r) : record(std::move(r)) {}
    game::DataHolder save_record() const override { return record; }
    game::DataHolder record;
};

struct FlowWorld : HeadlessWorld
{
    std::string folder;
    std::vector<std::string> log_lines;
    platform::AnalyticsRecorder* analytics = nullptr;
    platform::HapticsRecorder* haptics = nullptr;

    FlowWorld()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gw-flow-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        services.set_data_folder(folder);
        auto a = std::make_unique<platform::AnalyticsRecorder>();
        analytics = a.get();
        services.analytics().set_sink(std::move(a));
        services.analytics().clear_events();
        auto h = std::make_unique<platform::HapticsRecorder>();
        haptics = h.get();
        services.haptics().set_backend(std::move(h));
        services.haptics().clear_pulses();
        services.haptics().set_enabled(true);
        platform::set_log_quiet(true);
        platform::set_log_recorder(
            [this](platform::LogLevel, std::string_view t) { log_lines.emplace_back(t); });
        game::clear_flow_records();
        // Scenes by build index come from fixture files, as the game's build list gives them.
        world.set_scene_builder(
            [this](platform::World&, int index) {
                auto it = scenes.find(index);
                return it != scenes.end() && load(it->second);
            },
            3);
    }
    ~FlowWorld()
    {
        platform::set_log_recorder({});
        platform::disk_writer().flush();
        std::filesystem::remove_all(folder);
    }

    game::GameManager& gm() { return *game::GameManager::instance; }
    platform::SettingsStore& settings() { return services.settings(); }
    std::string save_path() { return game::SaveSystem::gm_path(services); }
    // The first object of that name, shown or hidden; fails the test when there is none.
    platform::Object& object(const std::string& name)
    {
        for (platform::Object* root : world.roots())
            if (platform::Object* o = find_in(*root, name))
                return *o;
        ADD_FAILURE() << "no object " << name;
        return world.create_object(name);
    }
    // Whether the game has shown the object itself (its parents may still be hidden).
    bool shown(const std::string& name) { return object(name).active_self(); }
    void step_seconds(double seconds) { step(static_cast<int>(seconds / dt + 0.5)); }
    int count_log(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : log_lines)
            n += l == line ? 1 : 0;
        return n;
    }

    std::map<int, std::string> scenes; // build index -> fixture path

private:
    static platform::Object* find_in(platform::Object& o, const std::string& name)
    {
        if (o.name == name)
            return &o;
        for (platform::Object* c : o.children())
            if (platform::Object* f = find_in(*c, name))
                return f;
        return nullptr;
    }
};
} // namespace flowtest

// Runs the real program as tools outside the project do: headless, with a fresh data folder, an
// optional input script, and the report read back.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace scenario
{
// The build index of every scene the report lists as loaded, in order.
inline std::vector<int> scene_indices(const nlohmann::json& report)
{
    std::vector<int> out;
    for (const nlohmann::json& s : report["scenes"])
        out.push_back(s["buildIndex"].get<int>());
    return out;
}

// The values every `inspect` and `watch` step named `what` recorded, in order.
inline std::vector<nlohmann::json> inspected(const nlohmann::json& report, const std::string& what)
{
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& r : report["inspect"])
        if (r["what"] == what)
            out.push_back(r["value"]);
    return out;
}

struct GameRun
{
    int exit_code = -1;
    nlohmann::json report;
    std::string output;
    std::string dir; // the run's folder: data/, report.json, input.json, out.txt
};

inline std::string temp_dir(const std::string& name)
{
    std::string d = std::string(GW_BINARY_DIR) + "/scenario_tmp/" + name;
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

// `assets` empty: the game's own assets beside the program. `data_files` (name -> bytes) are
// placed in the data folder before the run, as an earlier launch would have left them.
inline GameRun run_game(const std::string& name, const std::string& args,
                        const std::string& script = "", const std::string& assets = "",
                        const std::map<std::string, std::string>& data_files = {})
{
    GameRun r;
    r.dir = temp_dir(name);
    if (!data_files.empty())
        std::filesystem::create_directories(r.dir + "/data");
    for (const auto& [file, bytes] : data_files)
        std::ofstream(r.dir + "/data/" + file, std::ios::binary) << bytes;
    std::string cmd = std::string(GW_BINARY_DIR) + "/getaway --headless --data-dir " + r.dir +
                      "/data --report " + r.dir + "/report.json " + args;
    if (!assets.empty())
        cmd += " --assets " + assets;
    if (!script.empty())
    {
        std::ofstream(r.dir + "/input.json") << script;
        cmd += " --input " + r.dir + "/input.json";
    }
    cmd += " > " + r.dir + "/out.txt 2>&1";
    int status = std::system(cmd.c_str());
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream out;
    out << std::ifstream(r.dir + "/out.txt").rdbuf();
    r.output = out.str();
    std::ifstream in(r.dir + "/report.json");
    if (in)
        r.report = nlohmann::json::parse(in, nullptr, false);
    return r;
}
} // namespace scenario

// Launches of the real program over saves and settings files that decode but hold values the game
// cannot use (the files under damaged_saves/ and damaged_settings/ once crashed every launch): the
// file is kept aside, the damage logged, and the game starts from its defaults.
#include "scenario/game_run.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool logged(const nlohmann::json& report, const std::string& part)
{
    for (const auto& line : report["log"])
        if (line["text"].get<std::string>().find(part) != std::string::npos)
            return true;
    return false;
}

void expect_kept_aside_and_fresh(const std::string& folder, const std::string& data_file)
{
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(GW_SOURCE_DIR) + "/tests/data/" + folder))
    {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string bytes = read_bytes(entry.path().string());
        scenario::GameRun run = scenario::run_game("damaged_" + name, "--frames 40 --seed 1", "",
                                                   "", {{data_file, bytes}});
        ASSERT_EQ(run.exit_code, 0) << run.output;
        EXPECT_TRUE(logged(run.report, data_file + " is damaged")) << run.report["log"].dump();
        EXPECT_EQ(read_bytes(run.dir + "/data/" + data_file + ".corrupt"), bytes);
        // A new game: the editor's lists, nothing unlocked past the first of each.
        const nlohmann::json& save = run.report["save"];
        ASSERT_TRUE(save.is_object()) << run.report.dump();
        EXPECT_EQ(save["rewardUnlockNumber"], 0);
        EXPECT_EQ(save["weaponUnlockNumber"], 1);
        EXPECT_EQ(save["flPowerUnlockNumber"], 1);
        const nlohmann::json& settings = run.report["settings"];
        EXPECT_EQ(settings["coinCount"], 0);
        EXPECT_EQ(settings["volume"], 1);
        EXPECT_EQ(settings["WeaponIndex"], 0);
        EXPECT_EQ(settings["FLPower"], 0);
    }
}

TEST(DamagedStart, SaveWithValuesOutOfRangeIsKeptAsideAndTheGameStartsNew)
{
    expect_kept_aside_and_fresh("damaged_saves", "gmD");
}

TEST(DamagedStart, SettingsWithValuesOutOfRangeAreKeptAsideAndTheGameStartsNew)
{
    expect_kept_aside_and_fresh("damaged_settings", "settings.json");
}
} // namespace

// Every component and record the game's sources declare is registered by register_game_types():
// one missing from its room's list would load as an unknown type only when a file names it.
#include "platform/core/registry.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>

TEST(Registration, EveryDeclaredTypeOfTheSourcesIsRegistered)
{
    const std::regex declared(R"(^\s*GW_(COMPONENT|RECORD)\(([A-Za-z_:]+)\))");
    int seen = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(GW_SOURCE_DIR) + "/src"))
    {
        if (entry.path().extension() != ".cpp")
            continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line))
        {
            std::smatch m;
            if (!std::regex_search(line, m, declared))
                continue;
            ++seen;
            const std::string name = m[2];
            const bool registered =
                m[1] == "COMPONENT" ? platform::find_type(name) : platform::find_record(name);
            EXPECT_TRUE(registered)
                << name << " (" << entry.path().string() << ") is not registered: add GW_REGISTER("
                << name << ") to its room's register_<room>_types()";
        }
    }
    EXPECT_GT(seen, 50); // the scan found the sources
}

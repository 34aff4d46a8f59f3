// The bot plays the real game in this process: everything it does reaches the game as input
// events, and its own step leaves the game's state as it found it.
#include "bot/autoplay.h"
#include "platform/app/runner.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace
{
std::string temp_dir(const std::string& name)
{
    std::string d = std::string(GW_BINARY_DIR) + "/bot_tmp/" + name;
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}
} // namespace

TEST(AutoplayBot, ActsOnlyThroughInputEvents)
{
    const std::string dir = temp_dir("input_only");
    // The FL bomb: the bot lifts on the play area as well as over the HUD.
    std::ofstream(dir + "/input.json") << R"({"settings": {"FLPower": 1}})";

    game::Autoplay bot;
    std::set<std::string> screens;
    int downs = 0, moves = 0, ups = 0, others = 0;
    bool in_bot = false;
    long long steps = 0;
    std::vector<std::string> changed; // screens on which the bot's step changed the game
    platform::set_autoplay_driver([&](platform::World& world) {
        if (steps++ == 0)
            world.input().set_recorder([&](const platform::InputEvent& e) {
                if (!in_bot)
                    ++others;
                else if (e.kind == platform::InputEvent::Kind::PointerDown)
                    ++downs;
                else if (e.kind == platform::InputEvent::Kind::PointerMove)
                    ++moves;
                else if (e.kind == platform::InputEvent::Kind::PointerUp)
                    ++ups;
            });
        // A whole dump per frame would take minutes: every 13th frame, a prime against the
        // bot's own rhythms.
        const bool check = steps % 13 == 0;
        const std::string before = check ? platform::dump_scene(world) : std::string();
        const float scale = world.time().time_scale();
        in_bot = true;
        bot.step(world);
        in_bot = false;
        screens.insert(bot.screen());
        if ((check && platform::dump_scene(world) != before) || world.time().time_scale() != scale)
            changed.push_back(bot.screen());
    });

    platform::RunOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 3;
    o.seconds = 75;
    o.data_dir = dir + "/data";
    o.input = dir + "/input.json";
    o.assets = std::string(GW_SOURCE_DIR) + "/assets";
    ASSERT_EQ(platform::run(o), 0);
    platform::set_autoplay_driver({});

    EXPECT_TRUE(changed.empty()) << changed.size() << " steps, first on " << changed.front();
    EXPECT_EQ(others, 0); // nothing else fed the input in this run
    EXPECT_GT(downs, 2);  // the menu's play button, the grip, a card
    EXPECT_GT(moves, 100);
    EXPECT_GT(ups, 2);
    for (const char* s : {"menu", "heist", "run", "cards"})
        EXPECT_TRUE(screens.count(s)) << s;
}

TEST(AutoplayBot, RefusesBadTuningNamingTheField)
{
    const std::string dir = temp_dir("bad_tuning");
    const std::pair<const char*, const char*> cases[] = {
        {R"({"aim_step": -1, "regrip_over": "KillCounter"})", "aim_step"},
        {R"({"aim_step": 30, "regrip_over": "KillCounter", "speed": 3})", "speed"},
        {R"({"launch_menu": {"steps": [{"screen": "menu"}], "after": "heist"},
             "regrip_over": "KillCounter"})",
         "when"},
        {"{not json", "not JSON"},
    };
    for (auto [text, names] : cases)
    {
        SCOPED_TRACE(text);
        std::ofstream(dir + "/autoplay.json") << text;
        platform::Services services;
        platform::World world{services}; // faults of the load go to the world made last
        game::Autoplay bot;
        EXPECT_FALSE(bot.load_tuning(dir + "/autoplay.json"));
        bool named = false;
        for (const platform::Fault& f : world.faults())
            named = named || f.text.find(names) != std::string::npos;
        EXPECT_TRUE(named) << (world.faults().empty() ? "no fault" : world.faults()[0].text);
    }
    platform::Services services;
    platform::World world{services};
    game::Autoplay bot;
    EXPECT_TRUE(bot.load_tuning(std::string(GW_SOURCE_DIR) + "/assets/bot/autoplay.json"));
    EXPECT_TRUE(world.faults().empty());
}

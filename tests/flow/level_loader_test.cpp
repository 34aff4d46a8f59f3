/*
 * Starts a world in scene 0 with different values stored under sceneNumber and checks which scene
 * LevelLoader opens. Stored 1 and 2 are kept; other values fall back to 1, which is also written
 * back, and a warning is logged unless nothing was stored.
 */
#include "flow_support.h"

#include <gtest/gtest.h>

using namespace flowtest;

TEST(LevelLoader, OpensTheStoredSceneAndResetsNumbersOfNoScene)
{
    struct Case
    {
        const char* what;
        platform::SettingValue stored; // an empty text: nothing stored
        int opened;
        bool logged;
    };
    const Case cases[] = {{"first launch", std::string(), 1, false},
                          {"the main menu", 1, 1, false},
                          {"the run scene", 2, 2, false},
                          {"past the build's scenes", 3, 1, true},
                          {"far past them", 99, 1, true},
                          {"the loader itself", 0, 1, true},
                          {"negative", -1, 1, true},
                          {"a text", std::string("two"), 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FlowWorld w;
        if (const int32_t* i = std::get_if<int32_t>(&c.stored))
            w.settings().set_int("sceneNumber", *i);
        else if (!std::get<std::string>(c.stored).empty())
            w.settings().set_string("sceneNumber", std::get<std::string>(c.stored));
        std::vector<int> built;
        // Replaces the fixture builder: it notes each index asked for, puts a LevelLoader into
        // scene 0 alone and succeeds for 0 to 2.
        w.world.set_scene_builder(
            [&](platform::World& world, int index) {
                built.push_back(index);
                if (index == 0)
                    world.create_object("Loader").add_component(
                        *platform::find_type("LevelLoader"));
                return index < 3;
            },
            3);
        ASSERT_TRUE(w.world.load_scene_now(0));
        w.step();
        // Exactly two builds: the loader opens one scene, once. A stored 99 gives {0, 1}.
        EXPECT_EQ(built, (std::vector<int>{0, c.opened}));
        EXPECT_EQ(w.settings().get_int("sceneNumber"), c.opened);
        int warnings = 0;
        for (const std::string& line : w.log_lines)
            warnings += line.find("sceneNumber") != std::string::npos ? 1 : 0;
        EXPECT_EQ(warnings, c.logged ? 1 : 0);
    }
}

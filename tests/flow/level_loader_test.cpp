#include "flow_support.h"

#include <gtest/gtest.h>

using namespace flowtest;

TEST(LevelLoader, OpensTheStoredSceneAndResetsBadNumbers)
{
    struct Case
    {
        const char* what;
        int stored; // -1: missing
        int opened;
    };
    const Case cases[] = {{"first launch", -1, 1},
                          {"stored 2", 2, 2},
                          {"4 or more", 4, 1},
                          {"the loader itself", 0, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FlowWorld w;
        if (c.stored >= 0)
            platform::settings().set_int("sceneNumber", c.stored);
        std::vector<int> built;
        w.world.set_scene_builder([&](platform::World& world, int index) {
            built.push_back(index);
            if (index == 0)
                world.create_object("Loader").add_component(*platform::find_type("LevelLoader"));
            return true;
        });
        ASSERT_TRUE(w.world.load_scene_now(0));
        w.step();
        EXPECT_EQ(built, (std::vector<int>{0, c.opened}));
        EXPECT_EQ(platform::settings().get_int("sceneNumber"), c.opened);
    }
}

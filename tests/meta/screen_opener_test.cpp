// Menu screens open as fresh copies of their hidden template, one at a time.
#include "flow/flow_support.h"
#include "meta/rank_ui_manager.h"
#include "meta/screen_opener.h"

#include <gtest/gtest.h>

using namespace flowtest;

TEST(ScreenOpener, EveryOpeningRunsTheScreenAnewAndClosingRemovesIt)
{
    FlowWorld w;
    ASSERT_TRUE(w.load("meta/ladder.json")) << w.all_errors();
    platform::Object& opener_object = w.world.create_object("Opener");
    auto* opener = opener_object.add_component<game::ScreenOpener>();
    opener->screen = &w.object("Ladder");

    // The step after open() gives the new copy a frame to start up, before its panels and instance
    // are checked.
    opener->open();
    w.step();
    platform::Object* first = opener->opened.get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "Ladder");
    EXPECT_TRUE(first->active_in_hierarchy());
    EXPECT_EQ(game::RankUIManager::instance.get(), first->get_component<game::RankUIManager>());
    EXPECT_FALSE(game::RankUIManager::instance->playerInfoPanels.empty());
    EXPECT_FALSE(w.object("Ladder").active_self()); // the template stays hidden

    opener->open();
    w.step();
    ASSERT_TRUE(opener->opened);
    EXPECT_NE(opener->opened.get(), first);
    // The shared instance has to follow the newest copy, or code reaching the screen through it
    // would act on the one just replaced.
    EXPECT_EQ(game::RankUIManager::instance.get(),
              opener->opened->get_component<game::RankUIManager>());
    EXPECT_EQ(game::RankUIManager::instance->playerInfoPanels.size(), 10u); // laid out anew

    // A second handle, taken before close(), separates two results: the screen object itself is
    // gone, and the opener no longer refers to it.
    platform::Ref<platform::Object> second = opener->opened;
    opener->close();
    w.step();
    EXPECT_FALSE(second);
    EXPECT_FALSE(opener->opened);
}

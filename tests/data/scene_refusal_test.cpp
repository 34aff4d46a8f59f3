// A scene whose data is refused: the run cannot silently go on with nothing in it.
#include "platform/app/scene_refusal.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/ui/graphic.h"
#include "scenario/game_run.h"

#include <gtest/gtest.h>

// Scene 2 of the fixture folder is broken. The first run starts in it directly; the second reaches
// it from the loader scene through the saved sceneNumber.
TEST(SceneRefusal, ARefusedFirstSceneEndsTheRunAndALaterOneGoesBackToTheMenu)
{
    const std::string assets = GW_FIXTURES "/refusal";
    scenario::GameRun first =
        scenario::run_game("refused_first", "--frames 30 --scene 2", "", assets);
    EXPECT_EQ(first.exit_code, 1) << first.output;
    EXPECT_NE(first.output.find("broken.json: not valid JSON"), std::string::npos) << first.output;
    // A report is written even when the run ends with an error. It is checked to be an object
    // before its fields are read.
    ASSERT_TRUE(first.report.is_object()) << first.output;
    // The run was asked for 30 frames but stops before the first one.
    EXPECT_EQ(first.report["frames"], 0);
    EXPECT_TRUE(first.report["scenes"].empty());
    ASSERT_FALSE(first.report["errors"].empty());

    // The loader opens scene 2, which is refused: the main menu comes up and the run goes on.
    scenario::GameRun later = scenario::run_game("refused_later", "--frames 30",
                                                 R"({"settings": {"sceneNumber": 2}})", assets);
    EXPECT_EQ(later.exit_code, 0) << later.output;
    ASSERT_TRUE(later.report.is_object()) << later.output;
    // The refusal costs no frames: all 30 requested are run.
    EXPECT_EQ(later.report["frames"], 30);
    std::vector<int> scenes;
    for (const auto& s : later.report["scenes"])
        scenes.push_back(s["buildIndex"].get<int>());
    // Scene 0 is the loader and scene 1 the main menu. The refused scene 2 never enters the list.
    EXPECT_EQ(scenes, (std::vector<int>{0, 1}));
    EXPECT_NE(later.report["log"].dump().find("scene 2 could not be loaded: back to the main menu"),
              std::string::npos)
        << later.report["log"].dump(1);
}

TEST(SceneRefusal, AWindowShowsTheFaultsOnScreenAndKeepsRunning)
{
    platform::Services services;
    platform::World world{services};
    platform::AssetLibrary library(GW_FIXTURES "/refusal");
    platform::SceneRefusals refusals(library);
    // Set before the load, because the refusal is handled during it and this switch makes it show
    // the faults and keep the run alive.
    refusals.set_windowed(true);
    // The callback holds refusals by reference, so a scene may be loaded through this world only
    // while refusals exists.
    platform::install_scene_builder(
        world, library, [&](platform::World& w, int index, const std::vector<std::string>& f) {
            refusals.refused(w, index, f);
        });
    // The refusal counts as fatal, yet it does not end the run: a windowed player needs time to
    // read the message.
    EXPECT_FALSE(world.load_scene_now(2));
    EXPECT_TRUE(refusals.fatal());
    EXPECT_FALSE(refusals.ends_run());
    platform::Object* faults = world.find("Faults");
    ASSERT_TRUE(faults);
    const platform::Text* text = faults->get_component<platform::Text>();
    ASSERT_TRUE(text);
    EXPECT_NE(text->text.find("broken.json: not valid JSON"), std::string::npos) << text->text;
}

// The faulty icon file stops the program before play. The message gives the path to the value,
// down to the shape's index and field.
TEST(StartRefusal, ADamagedIconFileStopsTheStartAndNamesTheShape)
{
    scenario::GameRun r =
        scenario::run_game("bad_icons", "--frames 5", "", GW_FIXTURES "/bad_icons");
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("icons.json: coin[0].shapes[0].width"), std::string::npos) << r.output;
}

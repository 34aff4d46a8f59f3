// The real scenes in windows of every shape, rendered offscreen: on each screen (main menu, run
// HUD, upgrade cards, end of the run, pause menu, settings) every button the player is meant to
// press is inside the window and is what the real hit test finds at its centre.
#include "flow/game_manager.h"
#include "flow/pause_menu.h"
#include "flow/slow_motion_manager.h"
#include "platform/anim/clip.h"
#include "platform/app/window.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/data/data_folder.h"
#include "platform/data/disk_writer.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "platform/physics/layer_mask.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/interface.h"
#include "progression/upgrade_cards_handler.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using namespace platform;

const std::string kAssets = GW_SOURCE_DIR "/assets";
constexpr int kMainMenu = 1, kRunScene = 2;

struct Shape
{
    int width, height;
};

// An object by its path from the scene root ("/Canvas/Menu"), shown or not.
Object* at_path(World& world, const std::string& path)
{
    Object* found = nullptr;
    size_t from = 1;
    const std::vector<Object*>* level = &world.roots();
    while (from <= path.size())
    {
        size_t to = path.find('/', from);
        std::string name = path.substr(from, to == std::string::npos ? to : to - from);
        found = nullptr;
        for (Object* o : *level)
            if (o->name == name)
                found = o;
        if (!found || to == std::string::npos)
            return found;
        level = &found->children();
        from = to + 1;
    }
    return found;
}

void collect_buttons(Object& o, std::vector<Button*>& out)
{
    if (!o.active_in_hierarchy())
        return;
    if (Button* b = o.get_component<Button>())
        out.push_back(b);
    for (Object* c : o.children())
        collect_buttons(*c, out);
}

class WindowShapes : public testing::TestWithParam<Shape>
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gw-shape-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        set_data_folder(folder_);
        settings().open(folder_);
        set_log_quiet(true);
        AudioClipLibrary::shared().set_assets_dir(kAssets);
        set_clip_folder(kAssets + "/anim");
        std::string error;
        ASSERT_TRUE(load_project_layers(kAssets + "/project.json", error)) << error;
        std::vector<std::string> errors;
        ASSERT_TRUE(library_.read_build_list(errors));
        install_scene_builder(world_, library_);
        BackendOptions options;
        options.offscreen = true;
        options.width = GetParam().width;
        options.height = GetParam().height;
        backend_ = WindowBackend::create(options, &error);
        ASSERT_TRUE(backend_) << error;
        ASSERT_TRUE(backend_->attach(world_));
        ASSERT_EQ(backend_->width(), GetParam().width);
        ASSERT_EQ(backend_->height(), GetParam().height);
    }
    void TearDown() override
    {
        backend_.reset();
        disk_writer().flush();
        set_data_folder("");
        std::filesystem::remove_all(folder_);
    }
    void step(int frames, double dt = 1.0 / 60)
    {
        for (int i = 0; i < frames; ++i)
        {
            backend_->pump(world_);
            world_.frame(dt);
            backend_->present(world_);
        }
    }
    // Every shown button under `root` is on screen and hit at its centre; the frame is kept.
    void check_screen(const std::string& screen, const std::string& root)
    {
        SCOPED_TRACE(screen);
        const Shape shape = GetParam();
        const std::string png = std::string(GW_BINARY_DIR) + "/shape_" + screen + "_" +
                                std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                                ".png";
        EXPECT_TRUE(backend_->screenshot(world_, png));
        Object* top = at_path(world_, root);
        ASSERT_TRUE(top && top->active_in_hierarchy()) << root << " is not shown";
        std::vector<Button*> buttons;
        collect_buttons(*top, buttons);
        ASSERT_FALSE(buttons.empty()) << root;
        std::vector<InterfaceElement> elements;
        InterfaceLayout::run(world_, vec2(shape.width, shape.height), elements);
        for (Button* b : buttons)
        {
            SCOPED_TRACE(b->object().name);
            const RectTransform* rect = b->object().get_component<RectTransform>();
            ASSERT_TRUE(rect);
            for (int i = 0; i < 4; ++i)
            {
                const vec2 c = rect->screen_corners()[i];
                EXPECT_TRUE(c.x >= -0.5f && c.y >= -0.5f && c.x <= shape.width + 0.5f &&
                            c.y <= shape.height + 0.5f)
                    << "corner " << c.x << "," << c.y << " is outside the window";
            }
            std::vector<Object*> hits;
            raycast_interface(world_, rect->screen_center(), hits);
            ASSERT_FALSE(hits.empty()) << "nothing is hit at its centre";
            EXPECT_EQ(hits.front()->get_component_in_parent<Button>(), b)
                << "covered by " << hits.front()->name;
        }
    }

    std::string folder_;
    AssetLibrary library_{kAssets};
    World world_;
    std::unique_ptr<WindowBackend> backend_;
};

TEST_P(WindowShapes, EveryButtonIsOnScreenAndReachable)
{
    ASSERT_TRUE(world_.load_scene_now(kMainMenu));
    step(5, 0.3); // the scene's fade-in
    check_screen("menu", "/Canvas/Menu");
    Object* quit = at_path(world_, "/MenuOverlay/QuitPanel");
    ASSERT_TRUE(quit);
    quit->set_active(true);
    step(1);
    check_screen("quit", "/MenuOverlay/QuitPanel");

    ASSERT_TRUE(world_.load_scene_now(kRunScene));
    step(5, 0.3);
    check_screen("run", "/Canvas");
    game::PauseMenu* pause = world_.find_object_of_type<game::PauseMenu>();
    ASSERT_TRUE(pause);
    pause->open();
    step(1);
    check_screen("pause", "/PauseMenu/PausePanel");
    pause->show_settings();
    step(1);
    check_screen("settings", "/PauseMenu/Settings/SettingsPanel");
    pause->resume();
    step(1);

    ASSERT_TRUE(game::UpgradeCardsHandler::instance);
    game::UpgradeCardsHandler::instance->ActiveUpgradePanel();
    step(2);
    ASSERT_TRUE(game::UpgradeCardsHandler::instance->UpgradeCardHolderPanel);
    Object& cards = *game::UpgradeCardsHandler::instance->UpgradeCardHolderPanel;
    std::string cards_path;
    for (Object* o = &cards; o; o = o->parent())
        cards_path = "/" + o->name + cards_path;
    check_screen("cards", cards_path);

    cards.set_active(false);
    game::SlowMotionManager::instance->ResumeGame();
    ASSERT_TRUE(game::GameManager::instance);
    game::GameManager::instance->GameOver();
    step(20, 0.3); // the figures count up, then the way back shows
    check_screen("end", "/Canvas/GameOverPanel");
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapes,
                         testing::Values(Shape{800, 450}, Shape{3840, 2160}, Shape{720, 1280},
                                         Shape{450, 700}),
                         [](const testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });
} // namespace

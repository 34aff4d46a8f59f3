// The real scenes in windows of every shape, rendered offscreen: on each screen (main menu, rank
// ladder, opponent search, run HUD, upgrade cards, end of the run, pause menu, settings) every
// button the player is meant to press is inside the window's safe area and is what the real hit
// test finds at its centre, and every label is readable and fits its rectangle. And the window
// cannot be made smaller than the project allows.
#include "flow/game_manager.h"
#include "flow/pause_menu.h"
#include "flow/slow_motion_manager.h"
#include "meta/rank_ui_manager.h"
#include "meta/screen_opener.h"
#include "platform/anim/clip.h"
#include "platform/app/window.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/data/disk_writer.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/layer_mask.h"
#include "platform/render/gl_surface.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/interface.h"
#include "progression/upgrade_cards_handler.h"

#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace
{
using namespace platform;

const std::string kAssets = GW_SOURCE_DIR "/assets";
// These are the scene numbers passed to load_scene_now. SetUp has to read the build list and
// install the scene builder before either can be loaded.
constexpr int kMainMenu = 1, kRunScene = 2;

// One window to test, in pixels. The insets default to zero, so Shape{800, 450} is a plain window.
// They are filled by position as left, bottom, right, top: Shape{720, 1280, 0, 60, 0, 90} loses 60
// pixels at the bottom and 90 at the top. Changing the field order would silently change the
// meaning of the list of shapes.
struct Shape
{
    int width, height;
    int safe_left = 0, safe_bottom = 0, safe_right = 0, safe_top = 0; // a notched screen
};

// An object by its path from the scene root ("/Canvas/Menu"), shown or not.
Object* at_path(World& world, const std::string& path)
{
    Object* found = nullptr;
    // Starts past the leading slash. For "/Canvas/Menu" the first pass takes "Canvas" (from 1, to
    // 7) and searches the roots; the second starts at 8, finds no further slash and takes "Menu"
    // from the children of Canvas.
    size_t from = 1;
    std::span<Object* const> level = world.roots();
    while (from <= path.size())
    {
        size_t to = path.find('/', from);
        std::string name = path.substr(from, to == std::string::npos ? to : to - from);
        found = nullptr;
        // The loop does not stop at a match, so among siblings of the same name the last one is
        // taken.
        for (Object* o : level)
            if (o->name == name)
                found = o;
        // Ends either because a part of the path is missing, which gives null, or because the last
        // part was just looked up.
        if (!found || to == std::string::npos)
            return found;
        level = found->children();
        from = to + 1;
    }
    // Reached only for an empty path, and gives null. That is what open_screen returns on failure,
    // so the check that follows it fails too instead of looking at some other screen.
    return found;
}

// Adds the buttons depth first, a parent before its children. A hidden object ends the descent, so
// buttons below a closed panel are not expected to be reachable.
void collect_buttons(Object& o, std::vector<Button*>& out)
{
    if (!o.active_in_hierarchy())
        return;
    if (Button* b = o.get_component<Button>())
        out.push_back(b);
    for (Object* c : o.children())
        collect_buttons(*c, out);
}

// Builds a world over the real assets, drawn by an offscreen backend of the size under test. A
// test loads a scene, steps it until the wanted screen is up, then calls check_screen or
// check_pictures; both go through shown_screen, which also checks the labels. The members are
// shared by all steps of one test, so a screen left open stays there for the next check.
class WindowShapes : public testing::TestWithParam<Shape>
{
protected:
    // Every stage is asserted because the next one rests on it. After a fatal failure here
    // GoogleTest skips the test's body but still runs TearDown.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gw-shape-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        services_.set_data_folder(folder_);
        set_log_quiet(true);
        services_.clips().set_assets_dir(kAssets);
        set_clip_folder(kAssets + "/anim");
        std::string error;
        ASSERT_TRUE(load_project_layers(kAssets + "/project.json", services_.layers(), error))
            << error;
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
        // The size must be exactly the one asked for: the safe area and the layout below are
        // worked out from the parameter, not from the backend.
        ASSERT_EQ(backend_->width(), GetParam().width);
        ASSERT_EQ(backend_->height(), GetParam().height);
        Screen& screen = services_.screen();
        screen.safe_left = GetParam().safe_left;
        screen.safe_bottom = GetParam().safe_bottom;
        screen.safe_right = GetParam().safe_right;
        screen.safe_top = GetParam().safe_top;
    }
    void TearDown() override
    {
        // The backend goes while the world it was attached to still exists; if SetUp stopped early
        // the pointer is empty and the reset does nothing. The disk writer is flushed before the
        // folder it may be writing to is removed.
        backend_.reset();
        disk_writer().flush();
        std::filesystem::remove_all(folder_);
    }
    // `dt` is the game time handed to each frame, not time waited: step(5, 0.3) passes 1.5 s in
    // five frames.
    void step(int frames, double dt = 1.0 / 60)
    {
        for (int i = 0; i < frames; ++i)
        {
            backend_->pump(world_);
            world_.frame(dt);
            backend_->present(world_);
        }
    }
    // The rectangle's corners lie inside the safe area.
    static void expect_inside(const RectTransform& rect)
    {
        const Shape shape = GetParam();
        // Screen y runs upwards, so the bottom inset raises the low corner and the top inset
        // lowers the high one. Shape{720, 1280, 0, 60, 0, 90} gives 0,60 to 720,1190. The
        // comparison below allows half a pixel for rounding.
        const vec2 lo(shape.safe_left, shape.safe_bottom);
        const vec2 hi(shape.width - shape.safe_right, shape.height - shape.safe_top);
        for (int i = 0; i < 4; ++i)
        {
            const vec2 c = rect.screen_corners()[i];
            EXPECT_TRUE(c.x >= lo.x - 0.5f && c.y >= lo.y - 0.5f && c.x <= hi.x + 0.5f &&
                        c.y <= hi.y + 0.5f)
                << "corner " << c.x << "," << c.y << " is outside the safe area";
        }
    }
    // Keeps the frame as a PNG and lays the interface out as it was drawn.
    Object* shown_screen(const std::string& screen, const std::string& root)
    {
        const Shape shape = GetParam();
        const std::string png = std::string(GW_BINARY_DIR) + "/shape_" + screen + "_" +
                                std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                                ".png";
        EXPECT_TRUE(backend_->screenshot(world_, png));
        Object* top = at_path(world_, root);
        EXPECT_TRUE(top && top->active_in_hierarchy()) << root << " is not shown";
        std::vector<InterfaceElement> elements;
        InterfaceLayout::run(world_, vec2(shape.width, shape.height), elements);
        // The EXPECT above only records the failure and carries on, so this return is what keeps a
        // null or hidden root from being used.
        if (!top || !top->active_in_hierarchy())
            return nullptr;
        check_labels(elements, *top);
        return top;
    }
    // Every shown label under `root` reads at the canvas's smallest text size or larger and fits
    // its rectangle there.
    void check_labels(const std::vector<InterfaceElement>& elements, Object& top)
    {
        TextLayout scratch;
        for (const InterfaceElement& e : elements)
        {
            // Elements without a label, with an empty one or with a fully transparent one show
            // nothing to read.
            if (!e.text || e.text->text.empty() || e.text->color.a <= 0)
                continue;
            // The layout covers the whole world, so each element's parents are climbed until the
            // root is met. The root itself counts as being under itself.
            bool under = false;
            for (Object* o = e.object; o && !under; o = o->parent())
                under = o == &top;
            if (!under)
                continue;
            SCOPED_TRACE(e.object->name + " \"" + e.text->text + "\"");
            const Font* font = default_font(e.text->bold);
            ASSERT_TRUE(font);
            const TextFit fit =
                fit_label(*font, *e.text, *e.canvas, e.canvas_scale, e.rect->rect_size(), scratch);
            EXPECT_TRUE(fit.fits) << "overflows its " << e.rect->rect_size().x << " x "
                                  << e.rect->rect_size().y << " rectangle at " << fit.size;
            // The fitted size is in canvas units, and the canvas scale turns it into pixels: size
            // 20 at scale 0.5 is read as 10 pixels. The small addition absorbs float rounding when
            // a label sits exactly at the limit.
            EXPECT_GE(fit.size * e.canvas_scale + 0.01f, e.canvas->screen_fit.min_text_pixels);
        }
    }
    // Every shown button under `root` is in the safe area and hit at its centre.
    void check_screen(const std::string& screen, const std::string& root)
    {
        SCOPED_TRACE(screen);
        Object* top = shown_screen(screen, root);
        ASSERT_TRUE(top);
        std::vector<Button*> buttons;
        collect_buttons(*top, buttons);
        // Without this a screen that lost all its buttons would pass, as the loop would have
        // nothing to check.
        ASSERT_FALSE(buttons.empty()) << root;
        for (Button* b : buttons)
        {
            SCOPED_TRACE(b->object().name);
            const RectTransform* rect = b->object().get_component<RectTransform>();
            ASSERT_TRUE(rect);
            expect_inside(*rect);
            std::vector<Object*> hits;
            raycast_interface(world_, rect->screen_center(), hits);
            ASSERT_FALSE(hits.empty()) << "nothing is hit at its centre";
            // The front hit may be a child of the button, such as its label, so the nearest button
            // at or above the hit object is compared. Another button or a panel lying on top gives
            // a different result and fails.
            EXPECT_EQ(hits.front()->get_component_in_parent<Button>(), b)
                << "covered by " << hits.front()->name;
        }
    }

    // A screen without buttons (the opponent search): every picture and label of the named
    // children is shown whole.
    void check_pictures(const std::string& screen, const std::string& root,
                        const std::vector<std::string>& parts)
    {
        SCOPED_TRACE(screen);
        Object* top = shown_screen(screen, root);
        ASSERT_TRUE(top);
        for (const std::string& name : parts)
        {
            SCOPED_TRACE(name);
            Object* part = at_path(world_, root + "/" + name);
            ASSERT_TRUE(part && part->active_in_hierarchy());
            expect_inside(*part->get_component<RectTransform>());
        }
    }
    // The open copy of a menu screen, by the name of the button that opens it.
    std::string open_screen(const std::string& button)
    {
        std::string error;
        EXPECT_TRUE(click_interface_object(world_, button, error)) << error;
        step(1);
        std::vector<game::ScreenOpener*> openers;
        world_.find_objects_of_type(openers);
        // The first opener holding a screen wins, so the test closes the ladder before it opens
        // the next one. The path has just two parts, which at_path can follow only if the screen's
        // parent is a scene root.
        for (game::ScreenOpener* o : openers)
            if (o->opened)
                return "/" + o->opened->parent()->name + "/" + o->opened->name;
        ADD_FAILURE() << button << " opened no screen";
        return "";
    }

    std::string folder_;
    AssetLibrary library_{kAssets};
    Services services_;
    // Built from services_, so it must be declared after it. Members are destroyed in reverse
    // order, which also lets the library outlive the world whose scene builder was given it.
    World world_{services_};
    std::unique_ptr<WindowBackend> backend_;
};

// Walks one world through all the screens in turn. Each overlay is hidden or closed before the
// next check, since one left on top would take the hits meant for the buttons beneath.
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
    quit->set_active(false);
    step(1);

    const std::string ladder = open_screen("LadderButton");
    step(3, 0.3);
    ASSERT_TRUE(game::RankUIManager::instance);
    game::RankUIManager::instance->ActiveNextMatchButton(); // as at the end of its scroll
    step(1);
    check_screen("ladder", ladder);
    std::string error;
    ASSERT_TRUE(click_interface_object(world_, "CloseLadderButton", error)) << error;
    step(1);
    const std::string versus = open_screen("MatchButton");
    step(3, 0.1);
    check_pictures("versus", versus, {"Title", "YouCard", "VS", "RivalCard", "Searching"});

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
    // Climbs from the panel to its root, putting each name in front, so the path comes out in the
    // root-first form at_path reads.
    for (Object* o = &cards; o; o = o->parent())
        cards_path = "/" + o->name + cards_path;
    check_screen("cards", cards_path);

    // No card is picked here, so the panel is hidden and the game resumed by hand before the run
    // is ended.
    cards.set_active(false);
    game::SlowMotionManager::instance->ResumeGame();
    ASSERT_TRUE(game::GameManager::instance);
    game::GameManager::instance->GameOver();
    step(20, 0.3); // the figures count up, then the way back shows
    check_screen("end", "/Canvas/GameOverPanel");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WindowShapes,
    testing::Values(Shape{800, 450}, Shape{3840, 2160}, Shape{2560, 720}, Shape{720, 1280},
                    Shape{450, 700}, Shape{720, 1280, 0, 60, 0, 90},
                    Shape{1280, 720, 90, 0, 90, 0}),
    [](const testing::TestParamInfo<Shape>& info) {
        // GoogleTest needs a unique name for each parameter, made of letters, digits and
        // underscores. The insets are summed to tell the two 720x1280 shapes apart: 0 + 60 + 0 +
        // 90 is not zero, so that one becomes "720x1280_notched".
        const Shape& s = info.param;
        return std::to_string(s.width) + "x" + std::to_string(s.height) +
               (s.safe_left + s.safe_bottom + s.safe_right + s.safe_top ? "_notched" : "");
    });

// The project's limit holds the window: dragging it smaller stops at the minimum, and a smaller
// size asked for at the start (a chosen screenshot size) is kept rather than grown.
TEST(WindowLimits, TheWindowCannotBeMadeSmallerThanTheProjectAllows)
{
    set_log_quiet(true);
    WindowLimits limits;
    std::string error;
    ASSERT_TRUE(load_window_limits(kAssets + "/project.json", limits, error)) << error;
    EXPECT_GE(limits.min_width, 400);
    EXPECT_GE(limits.min_height, 400);
    // A starting size, and the size the window should stop at when asked to shrink far below it.
    struct Case
    {
        int width, height;
        glm::ivec2 smallest;
    };
    // The first window starts above both limits and stops at them. The second starts 50 pixels
    // narrower than the minimum: it keeps that width as its own lower bound, while its height
    // still stops at the project's minimum.
    const Case cases[] = {
        {1280, 720, {limits.min_width, limits.min_height}},
        {limits.min_width - 50, 1280, {limits.min_width - 50, limits.min_height}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        BackendOptions options;
        options.offscreen = true;
        options.width = c.width;
        options.height = c.height;
        options.min_width = limits.min_width;
        options.min_height = limits.min_height;
        auto backend = WindowBackend::create(options, &error);
        ASSERT_TRUE(backend) << error;
        EXPECT_EQ(backend->surface().window_size(), glm::ivec2(c.width, c.height));
        // 100 x 100 is below both limits, each at least 400 as checked above, so the size read
        // back is the enforced minimum.
        SDL_SetWindowSize(backend->surface().sdl_window(), 100, 100);
        EXPECT_EQ(backend->surface().window_size(), c.smallest);
    }
}

TEST(WindowLimits, AValueOutOfRangeNamesTheField)
{
    const std::string path = std::string(GW_BINARY_DIR) + "/window_bad_project.json";
    {
        std::ofstream out(path);
        // Only min_width is out of range, so the message has to single it out. The inner block
        // closes the stream, which puts the text on disk before the file is loaded.
        out << R"({"layers": ["Default"], "window": {"min_width": 20, "min_height": 450}})";
    }
    WindowLimits limits;
    std::string error;
    EXPECT_FALSE(load_window_limits(path, limits, error));
    EXPECT_NE(error.find("min_width"), std::string::npos) << error;
    EXPECT_NE(error.find("window_bad_project.json"), std::string::npos) << error;
    EXPECT_EQ(limits.min_width, WindowLimits{}.min_width) << "nothing half-read is kept";
    std::filesystem::remove(path);
}
} // namespace

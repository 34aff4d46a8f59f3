// A player with only a game controller (SDL's virtual joystick), headless on the real scenes: the
// focus frame is steered to PLAY on the main menu and A starts a run; in the run Start pauses and
// Start resumes.
#include "flow/game_manager.h"
#include "flow/pause_menu.h"
#include "game_world.h"
#include "platform/anim/clip.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/data/disk_writer.h"
#include "platform/data/scene_loader.h"
#include "platform/input/sdl_input.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/interface.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <optional>

namespace
{
using namespace platform;

const std::string kAssets = GW_SOURCE_DIR "/assets";
constexpr int kMainMenu = 1, kRunScene = 2;

class GamepadPlay : public testing::Test
{
protected:
    void SetUp() override
    {
        set_log_quiet(true);
        data_.emplace("pad", services_);
        services_.clips().set_assets_dir(kAssets);
        set_clip_folder(kAssets + "/anim");
        std::vector<std::string> errors;
        ASSERT_TRUE(library_.read_build_list(errors));
        install_scene_builder(world_, library_);
        world_.subsystem<InterfaceEvents>();
        std::string error;
        ASSERT_TRUE(sdl_.start_controllers(&error)) << error;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index_, 0) << SDL_GetError();
        stick_ = SDL_JoystickOpen(index_);
        ASSERT_TRUE(stick_) << SDL_GetError();
    }
    void TearDown() override
    {
        if (stick_)
            SDL_JoystickClose(stick_);
        if (index_ >= 0)
            SDL_JoystickDetachVirtual(index_);
        disk_writer().flush();
        data_.reset();
    }
    // One frame at 60 Hz with SDL's events fed to the game, as the window does.
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            SDL_PumpEvents();
            SDL_Event e;
            while (SDL_PollEvent(&e))
                sdl_.feed(world_.input(), e);
            world_.frame(1.0 / 60);
        }
    }
    // A button pressed for a frame and let go.
    void tap(SDL_GameControllerButton b)
    {
        SDL_JoystickSetVirtualButton(stick_, b, 1);
        step();
        SDL_JoystickSetVirtualButton(stick_, b, 0);
        step();
    }
    Button* focused() { return world_.subsystem<InterfaceEvents>().focused(); }
    // Steers the focus towards the named button with the D-pad, as a player looking at the
    // screen would; false when it never gets there.
    bool focus_on(const std::string& name)
    {
        Object* goal = world_.find(name);
        if (!goal)
            return false;
        const vec2 to = goal->get_component<RectTransform>()->screen_center();
        for (int tries = 0; tries < 20; ++tries)
        {
            Button* at = focused();
            if (at && &at->object() == goal)
                return true;
            if (!at)
            {
                tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN); // the first touch shows the focus
                continue;
            }
            const vec2 d = to - at->object().get_component<RectTransform>()->screen_center();
            tap(std::abs(d.y) > 1
                    ? (d.y > 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN)
                    : (d.x > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
                               : SDL_CONTROLLER_BUTTON_DPAD_LEFT));
        }
        return false;
    }

    Services services_;
    std::optional<GameDataFolder> data_;
    AssetLibrary library_{kAssets};
    World world_{services_};
    SdlInput sdl_;
    int index_ = -1;
    SDL_Joystick* stick_ = nullptr;
};

TEST_F(GamepadPlay, FromTheMainMenuIntoARunAndPausedWithStart)
{
    ASSERT_TRUE(world_.load_scene_now(kMainMenu));
    step(90); // the scene's fade-in
    ASSERT_TRUE(focus_on("PlayButton")) << "the D-pad never reached PLAY";
    tap(SDL_CONTROLLER_BUTTON_A);
    for (int i = 0; i < 600 && world_.active_scene() != kRunScene; ++i)
        step();
    ASSERT_EQ(world_.active_scene(), kRunScene) << "A on PLAY started no run";
    step(120);
    ASSERT_TRUE(game::GameManager::instance);
    ASSERT_EQ(game::GameManager::instance->gameState, game::GameManager::GameState::Running);
    game::PauseMenu* pause = world_.find_object_of_type<game::PauseMenu>();
    ASSERT_TRUE(pause);

    tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(pause->is_open());
    EXPECT_EQ(world_.time().time_scale(), 0);
    const double paused_at = world_.time().time();
    step(30);
    EXPECT_EQ(world_.time().time(), paused_at) << "the run's time went on under the menu";
    EXPECT_TRUE(focus_on("ResumeButton")) << "the menu's buttons take the D-pad";

    tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(pause->is_open());
    EXPECT_EQ(world_.time().time_scale(), 1);
    step(30);
    EXPECT_GT(world_.time().time(), paused_at);
}
} // namespace

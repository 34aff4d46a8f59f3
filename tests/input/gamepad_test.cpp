// Game controllers through SDL's virtual joystick: plugged in and out, buttons as keys, the left
// stick with its dead zone, the right trigger held and let go, the haptics service's rumble; and
// the window's focus as input.
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/data/haptics.h"
#include "platform/input/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace
{
using platform::Input;
using platform::SdlInput;

// Each test gets a virtual controller attached to SDL. Its changes go through SDL's event queue
// into sdl.feed and are then taken up by input.sample, so the checks read the finished Input
// state. The button and axis helpers each end in one pump, so one call stands for one frame, which
// the key_down checks depend on.
class Gamepad : public testing::Test
{
protected:
    void SetUp() override
    {
        platform::set_log_quiet(true);
        std::string error;
        ASSERT_TRUE(sdl.start_controllers(&error)) << error;
        SDL_VirtualJoystickDesc desc{};
        // SDL refuses a descriptor whose version it does not know, so this must be set before the
        // attach.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // SDL hands this pointer back as the first argument of Rumble. The callback is a plain C
        // function pointer, so its lambda can capture nothing and reaches the fixture this way.
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<Gamepad*>(self)->rumbles.emplace_back(low, high);
            return 0;
        };
        index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        stick = SDL_JoystickOpen(index);
        ASSERT_TRUE(stick) << SDL_GetError();
        // The attach arrives as a queued event, so it has to be fed before controllers() can count
        // the pad.
        pump();
    }
    void TearDown() override
    {
        // Both steps are guarded because a test may have unplugged the pad itself, or SetUp may
        // have stopped halfway.
        if (stick)
            SDL_JoystickClose(stick);
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
        // SDL's event queue is shared by the whole process; draining it here keeps the removal
        // from turning up in the next test.
        pump();
    }
    // SDL's events into the input, then the frame's sampling.
    void pump()
    {
        // The virtual setters only store values; SDL turns them into events when it updates its
        // joysticks here.
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            sdl.feed(input, e);
        // Sampling comes once, after the queue is empty, so all changes of a pump fall into the
        // same frame.
        input.sample();
    }
    void button(SDL_GameControllerButton b, bool down)
    {
        SDL_JoystickSetVirtualButton(stick, b, down ? 1 : 0);
        pump();
    }
    void axis(SDL_GameControllerAxis a, Sint16 value)
    {
        SDL_JoystickSetVirtualAxis(stick, a, value);
        pump();
    }

    SdlInput sdl;
    Input input;
    std::vector<std::pair<Uint16, Uint16>> rumbles;
    int index = -1;
    SDL_Joystick* stick = nullptr;
};

TEST_F(Gamepad, ButtonsArriveAsKeys)
{
    ASSERT_EQ(sdl.controllers(), 1) << "the plugged-in controller was opened";
    constexpr std::pair<SDL_GameControllerButton, const char*> cases[] = {
        {SDL_CONTROLLER_BUTTON_A, "Pad A"},
        {SDL_CONTROLLER_BUTTON_START, "Pad Start"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Pad Left"},
        {SDL_CONTROLLER_BUTTON_B, "Pad B"}};
    for (auto [b, name] : cases)
    {
        SCOPED_TRACE(name);
        button(b, true);
        EXPECT_TRUE(input.key_down(name));
        EXPECT_TRUE(input.key(name));
        button(b, false);
        EXPECT_FALSE(input.key(name));
    }
}

TEST_F(Gamepad, StickHasADeadZoneAndPointsUp)
{
    // 3000 of 32767 is about 0.09 of full travel, and the stick must read exactly zero there, not
    // merely something small.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 3000); // a worn stick at rest
    EXPECT_EQ(input.stick(), platform::vec2(0, 0));
    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_NEAR(input.stick().x, 1, 1e-3);
    // Centring x first leaves y as the only deflection, so the last check would show any x left
    // over.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed away from the player: SDL's negative y
    EXPECT_NEAR(input.stick().y, 1, 1e-3);
    EXPECT_NEAR(input.stick().x, 0, 1e-6);
}

TEST_F(Gamepad, TriggerHeldAndLetGoWithoutChatter)
{
    // A virtual trigger's raw range is the whole axis; the controller reads it as 0..1.
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    EXPECT_TRUE(input.key_down("Pad RT"));
    // (-6554 + 32768) / 65535 is 0.4 of the pull.
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -6554); // eased to 0.4: still held
    EXPECT_TRUE(input.key("Pad RT"));
    EXPECT_FALSE(input.key_down("Pad RT"));
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    EXPECT_FALSE(input.key("Pad RT"));
    // The same 0.4 that kept a held trigger down does not press a released one: the answer depends
    // on the state before it, so a value hovering there cannot flicker.
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -6554); // 0.4 from rest is not yet a pull
    EXPECT_FALSE(input.key("Pad RT"));
}

TEST_F(Gamepad, UnpluggingLetsGoOfEverythingItHeld)
{
    button(SDL_CONTROLLER_BUTTON_A, true);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    ASSERT_TRUE(input.key("Pad A"));
    SDL_JoystickClose(stick);
    // Clearing the handle, and the index below, keeps TearDown from closing and detaching a second
    // time.
    stick = nullptr;
    SDL_JoystickDetachVirtual(index);
    index = -1;
    pump();
    EXPECT_EQ(sdl.controllers(), 0);
    EXPECT_FALSE(input.key("Pad A"));
    EXPECT_FALSE(input.key("Pad RT"));
    EXPECT_EQ(input.stick(), platform::vec2(0, 0));
}
TEST_F(Gamepad, HapticPulsesRumbleTheController)
{
    auto haptics = platform::make_sdl_haptics();
    // No pump is needed: the rumble callback has already run when play returns.
    EXPECT_TRUE(haptics->play(platform::HapticKind::Medium));
    ASSERT_EQ(rumbles.size(), 1u);
    EXPECT_GT(rumbles[0].first, 0);
    EXPECT_GT(rumbles[0].second, 0);
}

TEST(WindowFocus, LosingItIsSeenOnceAndLetsGoOfWhatWasHeld)
{
    SdlInput sdl;
    Input input;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    sdl.feed(input, e);
    input.sample();
    ASSERT_TRUE(input.key("Space"));
    for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED})
    {
        SCOPED_TRACE(int(event));
        // The event is a union that still holds the key press, so it is cleared before it becomes
        // a window event.
        e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        sdl.feed(input, e);
        input.sample();
        EXPECT_FALSE(input.focused());
        // The minimize comes when focus is already gone, so only the first of the two events
        // counts as a loss.
        EXPECT_EQ(input.focus_lost(), event == SDL_WINDOWEVENT_FOCUS_LOST) << "once, not twice";
        EXPECT_FALSE(input.key("Space"));
        input.sample();
        EXPECT_FALSE(input.focus_lost());
    }
    // The event keeps its SDL_WINDOWEVENT type from the loop; only the kind changes.
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    sdl.feed(input, e);
    input.sample();
    EXPECT_TRUE(input.focused());
}
} // namespace

// The interface as a whole: laying out every canvas, pointer hit tests (all elements under a
// point, topmost first, honouring raycastTarget and activity), the pointer's button presses, and
// the scripted "click" on a named object. None of it needs a GPU, so headless runs click too.
#pragma once

#include "platform/core/math.h"
#include "platform/core/world.h"

#include <span>
#include <string>
#include <vector>

namespace platform
{
class Canvas;
class RectTransform;
class Image;
class Text;
class Button;

// One drawable or hittable element, in draw order (later is on top).
struct InterfaceElement
{
    Object* object;
    RectTransform* rect;
    Image* image; // either may be null
    Text* text;
    Canvas* canvas;
    float canvas_scale; // canvas units to pixels (world space: approximate, from projection)
};

struct InterfaceLayout
{
    // Lays out every active canvas at the present screen size and lists its elements in draw
    // order: canvases by (world space first, sortingOrder, scene order), then depth first.
    static void run(World& world, vec2 screen, std::vector<InterfaceElement>& out);

private:
    static void place(Object& o, RectTransform* parent, Canvas& canvas, float scale,
                      const struct CameraPose* camera, bool portrait,
                      std::vector<InterfaceElement>& out);
    // A world-space canvas's elements, capped in size and kept on the screen as it asks.
    static void fit_to_screen(const Canvas& canvas, RectTransform& rect, vec2 screen,
                              std::span<InterfaceElement> elements);
};

// Every pointer-target element under the point (pixels, origin bottom-left), topmost first.
void raycast_interface(World& world, vec2 point, std::vector<Object*>& hits);
// True when any pointer-target element is under the pointer's present position.
bool pointer_over_interface(World& world);
bool point_over_interface(World& world, vec2 point);

// Feeds the pointer to buttons: a press on a button and a release over the same one clicks it.
// Runs in the animation step, so clicks also work while the game's time is stopped. The game
// controller goes through the buttons too: its directions (pad or stick) move a focus among the
// buttons the pointer could press, A presses the focused one; the first touch of the controller
// only shows where the focus is, and the pointer takes it away. A game part that uses the
// controller itself (aiming in a run) claims it frame by frame.
// In the render step it lays the interface out on the screen, window or not: gameplay reads where
// interface objects stand (the aim marker), so a headless run must see them where a window run
// does.
class InterfaceEvents final : public Subsystem
{
public:
    explicit InterfaceEvents(World& world) : world_(world) {}
    void animate(float) override;
    void render() override;

    void claim_pad() { pad_claimed_ = true; }
    // The button the controller would press, or null; drawn with a frame.
    Button* focused() const;
    // Every interactable button whose centre the hit test gives to it, in draw order.
    void reachable_buttons(std::vector<Button*>& out);

private:
    Button* button_under(vec2 point);
    void navigate(Input& in);
    World& world_;
    Ref<Button> pressed_;
    Ref<Button> focus_;
    bool pad_claimed_ = false;
    bool stick_out_ = false; // the stick is past its flick point: one move per flick
    std::vector<InterfaceElement> laid_out_; // kept for its capacity, like the two below
    std::vector<InterfaceElement> reach_layout_;
    std::vector<Object*> reach_hits_;
};

// The scripted click: finds the first active object of that name with a rectangle, and presses
// and releases the pointer at its centre this frame, through the real hit test.
bool click_interface_object(World& world, const std::string& name, std::string& error);
// The same for an object already found (an inactive one is not on screen: an error).
bool click_interface_object(World& world, Object& object, std::string& error);
} // namespace platform

// Buttons: pressed by the pointer (down and up over it) when interactable; the click calls the
// operations bound in the data, each by name on a referenced component with an argument. A
// button that is not interactable looks dimmed and ignores clicks, unless it has calls for a
// locked press ("onLockedClick": a locked choice that still explains itself). In data:
//   {"type": "Button", "onClick": [{"target": "#manager/UIManager", "method": "ActivateGun",
//                                   "argument": "Int", "intArgument": 1}]}
#pragma once

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace platform
{
struct ButtonCall
{
    using gw_record_tag = void;
    GW_ENUM(Argument, None, Int, Float, String, Bool);
    Ref<Component> target; // "#object/Component"
    std::string method;    // a registered operation of the target
    Argument argument = Argument::None;
    int intArgument = 0;
    float floatArgument = 0;
    std::string stringArgument;
    bool boolArgument = false;
};

class Button final : public Component
{
public:
    bool interactable = true;
    std::vector<ButtonCall> onClick;
    std::vector<ButtonCall> onLockedClick; // called instead while not interactable
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.8f, 0.8f, 0.8f, 1};
    Color disabledColor{0.55f, 0.55f, 0.58f, 0.6f};

    // A full click as the pointer gives it; when not interactable only the locked calls run.
    // True if the click was taken.
    bool click();
    // Takes the pointer and the gamepad's focus: interactable, or with calls for a locked press.
    bool answers() const { return interactable || !onLockedClick.empty(); }
    void set_pressed(bool pressed) { pressed_ = pressed; }
    int click_count() const { return clicks_; }
    // The tint of the button's image in its present state.
    Color state_color() const;

private:
    void awake() override;
    bool check_call(const ButtonCall& call, std::string& error) const;
    void run_calls(const std::vector<ButtonCall>& bound, const char* field);
    bool pressed_ = false;
    int clicks_ = 0;
};
} // namespace platform

/*
 * Registers the button's data fields and its click operation, and turns a click into calls on
 * other components. click chooses between onClick and onLockedClick, and run_calls works through
 * the chosen list: it checks each binding with check_call, builds the argument and calls the
 * target inside world().guarded. awake makes the same check on both lists. A binding that fails
 * the check is reported and skipped, and the ones after it still get their turn.
 */
#include "platform/ui/button.h"

#include "platform/core/world.h"

namespace platform
{
GW_RECORD(ButtonCall)
{
    GW_FIELD(target).required();
    GW_FIELD(method).required();
    GW_FIELD(argument);
    GW_FIELD(intArgument);
    GW_FIELD(floatArgument);
    GW_FIELD(stringArgument);
    GW_FIELD(boolArgument);
}

GW_COMPONENT(Button)
{
    GW_FIELD(interactable);
    GW_FIELD(onClick);
    GW_FIELD(onLockedClick);
    GW_FIELD(normalColor);
    GW_FIELD(pressedColor);
    GW_FIELD(disabledColor);
    GW_OP(click);
}

namespace
{
// Only the field chosen by `argument` is read: Int with intArgument 1 gives a Value from that 1,
// whatever the other fields hold. None gives an empty placeholder, which run_calls leaves out of
// the arguments.
Value argument_of(const ButtonCall& call)
{
    switch (call.argument)
    {
    case ButtonCall::Argument::None:
        return std::monostate{};
    case ButtonCall::Argument::Int:
        return call.intArgument;
    case ButtonCall::Argument::Float:
        return call.floatArgument;
    case ButtonCall::Argument::String:
        return call.stringArgument;
    case ButtonCall::Argument::Bool:
        return call.boolArgument;
    }
    return std::monostate{};
}
} // namespace

// Looks the operation up twice, first by name and then by name and argument count, so that an
// unknown name and a wrong count get different messages. The argument's type is not compared here.
// `error` is written only when the result is false.
bool Button::check_call(const ButtonCall& call, std::string& error) const
{
    if (!call.target)
    {
        error = "no target component";
        return false;
    }
    const OpInfo* op = call.target->type().op(call.method);
    if (!op)
    {
        error = "unknown operation \"" + call.method + "\" of " + call.target->type().name;
        return false;
    }
    const int given = call.argument == ButtonCall::Argument::None ? 0 : 1;
    if (!call.target->type().op(call.method, given))
    {
        error = call.target->type().name + "." + call.method + " takes " +
                std::to_string(op->arity) + " argument(s), the binding gives " +
                std::to_string(given);
        return false;
    }
    return true;
}

// Bindings are checked once the scene exists, so a typo is reported before anyone clicks.
void Button::awake()
{
    // The field name travels with its list so that a report can point at the entry, as in
    // onClick[0].
    for (const auto& [bound, field] :
         {std::pair{&onClick, "onClick"}, std::pair{&onLockedClick, "onLockedClick"}})
        for (size_t i = 0; i < bound->size(); ++i)
        {
            std::string error;
            if (!check_call((*bound)[i], error))
                report_fault(*this, std::string(field) + "[" + std::to_string(i) + "]", error);
        }
}

Color Button::state_color() const
{
    if (!interactable)
        return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

// A locked click with calls also counts as taken, but does not raise click_count.
bool Button::click()
{
    if (!answers() || !is_active_and_enabled())
        return false;
    if (!interactable)
    {
        run_calls(onLockedClick, "onLockedClick");
        return true;
    }
    // Counted before the calls run, so an operation that reads click_count sees this click
    // included.
    ++clicks_;
    run_calls(onClick, "onClick");
    return true;
}

void Button::run_calls(const std::vector<ButtonCall>& bound, const char* field)
{
    // Copied first: a call may change this button's bindings or destroy it.
    const std::vector<ButtonCall> calls = bound;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        const ButtonCall& call = calls[i];
        const std::string where = std::string(field) + "[" + std::to_string(i) + "]";
        std::string error;
        // Checked again on each click, since a target that was there in awake may be gone by now,
        // perhaps through an earlier call in this list.
        if (!check_call(call, error))
        {
            report_fault(*this, where, error);
            continue;
        }
        Component& target = *call.target;
        Value arg = argument_of(call);
        // For None the span has length 0, so the operation is looked up and called with no
        // argument rather than with an empty one.
        std::span<const Value> args(&arg, call.argument == ButtonCall::Argument::None ? 0 : 1);
        world().guarded(target, [&] {
            if (!target.type()
                     .op(call.method, static_cast<int>(args.size()))
                     ->call(target, args, error))
                report_fault(*this, where, error);
        });
    }
}
} // namespace platform

/*
 * Builds two rows of developer buttons at start-up, then only listens for its key. start() removes
 * the object outside developer mode; otherwise build_row() copies the template once per label. A
 * button calls a manager's method by name with its index in the row as the argument, so the order
 * of the labels decides what each button does.
 */
#include "flow/dev_panel.h"

#include "flow/ui_manager.h"
#include "platform/app/runner.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "progression/weapon_upgrades_data.h"

namespace game
{
GW_RECORD(DevPanel::Tuning)
{
    GW_FIELD(button_gap).min(0).max(200);
}

GW_COMPONENT(DevPanel)
{
    GW_FIELD(key).required();
    GW_FIELD(panel).required();
    GW_FIELD(button_template).required();
    GW_FIELD(auto_weapon_row).required();
    GW_FIELD(power_row).required();
    GW_FIELD(auto_weapon_labels);
    GW_FIELD(power_labels);
    GW_FIELD(tuning);
    GW_OP(toggle);
}

void DevPanel::start()
{
    if (!platform::developer_mode())
    {
        world().destroy(object());
        return;
    }
    // The managers' instances exist once every object of the scene is awake.
    if (auto_weapon_row)
        build_row(*auto_weapon_row, UIManager::instance.get(), "ActivateAutoShootWeapon",
                  auto_weapon_labels, "AutoWeapon", "auto_weapon_row");
    if (power_row)
        build_row(*power_row, WeaponUpgradesData::instance.get(), "UpgradePower", power_labels,
                  "Power", "power_row");
}

void DevPanel::build_row(platform::Object& row, platform::Component* target, const char* method,
                         const std::vector<std::string>& labels, const char* name,
                         const char* field)
{
    // A missing manager is reported against the row's field, and the row stays empty.
    if (!target)
    {
        platform::report_fault(*this, field, std::string("no component to call ") + method + " on");
        return;
    }
    if (!button_template)
        return;
    for (size_t i = 0; i < labels.size(); ++i)
    {
        platform::Object& copy = world().instantiate(*button_template, row);
        copy.name = name + std::to_string(i);
        // Only x is set, so y stays as in the template. With a width of 100 and a gap of 8 the
        // buttons stand at 0, 108 and 216.
        if (auto* rect = copy.get_component<platform::RectTransform>())
            rect->anchoredPosition.x =
                static_cast<float>(i) * (rect->sizeDelta.x + tuning.button_gap);
        if (auto* label = copy.get_component_in_children<platform::Text>(true))
            label->text = labels[i];
        if (auto* button = copy.get_component<platform::Button>())
        {
            platform::ButtonCall call;
            call.target = target;
            call.method = method;
            call.argument = platform::ButtonCall::Argument::Int;
            call.intArgument = static_cast<int>(i);
            // Assigning the list, not adding to it, drops calls copied from the template.
            button->onClick = {call};
        }
        // Shown last, once its label, place and call are set.
        copy.set_active(true);
    }
}

void DevPanel::toggle()
{
    if (panel)
        panel->set_active(!panel->active_self());
}

void DevPanel::update()
{
    if (world().input().key_down(key))
        toggle();
}
} // namespace game

// DevPanel: the developer's panel of a run, in debug builds and with --dev only (elsewhere the
// whole panel leaves the scene at its start). Its key shows and hides it; its buttons start an
// automatic weapon through the interface manager or raise one power by a level, as an upgrade
// card would. The buttons are copies of one template laid out in two rows.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace game
{
class DevPanel final : public platform::Component
{
public:
    struct Tuning
    {
        using gw_record_tag = void;
        float button_gap = 8; // canvas units between buttons of a row
    };

    std::string key = "F9"; // a key name as the input reports it
    platform::Ref<platform::Object> panel;
    platform::Ref<platform::Object> button_template; // a Button with a Text somewhere below it
    platform::Ref<platform::Object> auto_weapon_row; // its buttons call UIManager's
    platform::Ref<platform::Object> power_row;       // its buttons call WeaponUpgradesData's
    std::vector<std::string> auto_weapon_labels;     // one button per index of the list
    std::vector<std::string> power_labels;           // one button per index of the list
    Tuning tuning;

    void toggle();

private:
    void start() override;
    void update() override;
    void build_row(platform::Object& row, platform::Component* target, const char* method,
                   const std::vector<std::string>& labels, const char* name, const char* field);
};
} // namespace game

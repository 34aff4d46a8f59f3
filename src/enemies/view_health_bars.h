// ViewHealthBars: on an enemy unit's root, it shows the unit's health bar of the current camera
// view and hides the others, as the camera does for the player's car. The bars are placed for
// their views in the template; the module feeds them all through the first bar's list.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace game
{
class ViewHealthBars final : public platform::Component
{
public:
    std::vector<platform::Ref<platform::Object>> allViewHealthBars; // by camera view index

    void ShowViewHealthBar(int viewNumber);

private:
    void start() override;
    void late_update() override; // after the frame's camera change
    int shown_ = -1;
};
} // namespace game

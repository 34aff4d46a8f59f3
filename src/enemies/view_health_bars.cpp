/*
 * Compares the camera's view index with the view last shown in late_update and switches the bars
 * only when they differ. A load rule rejects empty entries, and the field needs at least two.
 */
#include "enemies/view_health_bars.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "player/camera_movement.h"

#include <string>

namespace game
{
namespace
{
// A view without its bar would show the unit's health in no view at all.
void every_view_has_a_bar(const ViewHealthBars& v, platform::RuleFaults& faults)
{
    for (size_t i = 0; i < v.allViewHealthBars.size(); ++i)
        if (!v.allViewHealthBars[i])
            faults.add("allViewHealthBars[" + std::to_string(i) + "]",
                       "no health bar for camera view " + std::to_string(i));
}
} // namespace

GW_COMPONENT(ViewHealthBars)
{
    GW_FIELD(allViewHealthBars).min_count(2);
    GW_OP(ShowViewHealthBar);
    reg.rule(&every_view_has_a_bar);
}

namespace
{
int current_view()
{
    return CameraMovement::instance ? CameraMovement::instance->cameraViewIndex : 0;
}
} // namespace

void ViewHealthBars::start()
{
    ShowViewHealthBar(current_view());
}

void ViewHealthBars::late_update()
{
    if (current_view() != shown_)
        ShowViewHealthBar(current_view());
}

void ViewHealthBars::ShowViewHealthBar(int viewNumber)
{
    // Remembered for outside calls too, so a view that is not the camera's is replaced at the next
    // late_update.
    shown_ = viewNumber;
    // With two bars, view 2 matches neither and both are hidden.
    for (size_t i = 0; i < allViewHealthBars.size(); ++i)
        if (allViewHealthBars[i])
            allViewHealthBars[i]->set_active(static_cast<int>(i) == viewNumber);
}
} // namespace game

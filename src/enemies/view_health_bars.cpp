#include "enemies/view_health_bars.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "player/camera_movement.h"

namespace game
{
GW_COMPONENT(ViewHealthBars)
{
    GW_FIELD(allViewHealthBars).min_count(2);
    GW_OP(ShowViewHealthBar);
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
    for (size_t i = 0; i < allViewHealthBars.size(); ++i)
        if (!allViewHealthBars[i])
            platform::report_fault(*this, "allViewHealthBars",
                                   "no health bar for camera view " + std::to_string(i));
    ShowViewHealthBar(current_view());
}

void ViewHealthBars::late_update()
{
    if (current_view() != shown_)
        ShowViewHealthBar(current_view());
}

void ViewHealthBars::ShowViewHealthBar(int viewNumber)
{
    shown_ = viewNumber;
    for (size_t i = 0; i < allViewHealthBars.size(); ++i)
        if (allViewHealthBars[i])
            allViewHealthBars[i]->set_active(static_cast<int>(i) == viewNumber);
}
} // namespace game

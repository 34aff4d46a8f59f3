/*
 * Gathers the registration of the button, canvas, layout, rect, image and text types into one
 * call, with Canvas::ScreenFit listed just before Canvas.
 */
#include "platform/ui/ui_types.h"

#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace platform
{
void register_ui_types()
{
    GW_REGISTER(ButtonCall);
    GW_REGISTER(Button);
    GW_REGISTER(Canvas::ScreenFit);
    GW_REGISTER(Canvas);
    GW_REGISTER(PortraitLayout);
    GW_REGISTER(RowLayout);
    GW_REGISTER(RectTransform);
    GW_REGISTER(Image);
    GW_REGISTER(Text);
}
} // namespace platform

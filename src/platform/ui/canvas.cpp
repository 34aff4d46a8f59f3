/*
 * Registers the data fields of the layout components, some with allowed ranges, and computes
 * canvas scale and rectangle placement. RowLayout::arrange has PortraitLayout::apply settle each
 * shown child's placement before it reads the child's width, so the row is packed for the current
 * orientation. Canvas::scale_factor stands apart from both and changes nothing.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace platform
{
GW_RECORD(Canvas::ScreenFit)
{
    GW_FIELD(min_text_pixels).min(0.0f).max(48.0f);
    GW_FIELD(max_screen_share).min(0.0f).max(1.0f);
    GW_FIELD(keep_on_screen);
}

GW_COMPONENT(Canvas)
{
    GW_FIELD(renderMode);
    GW_FIELD(scaleWithScreenSize);
    GW_FIELD(referenceResolution);
    GW_FIELD(matchWidthOrHeight).min(0).max(1);
    GW_FIELD(shrinkToFit);
    GW_FIELD(turnWithScreen);
    GW_FIELD(sortingOrder);
    GW_FIELD(faceCamera);
    GW_FIELD(screen_fit);
}

GW_COMPONENT(RectTransform)
{
    GW_FIELD(anchorMin);
    GW_FIELD(anchorMax);
    GW_FIELD(pivot);
    GW_FIELD(anchoredPosition);
    GW_FIELD(sizeDelta);
}

GW_COMPONENT(PortraitLayout)
{
    GW_FIELD(anchorMin);
    GW_FIELD(anchorMax);
    GW_FIELD(pivot);
    GW_FIELD(anchoredPosition);
    GW_FIELD(sizeDelta);
}

GW_COMPONENT(RowLayout)
{
    GW_FIELD(spacing).min(0.0f).max(1000.0f);
}

void RowLayout::arrange(Object& row, bool portrait)
{
    float x = 0;
    for (Object* child : row.children())
    {
        RectTransform* rect = child->get_component<RectTransform>();
        if (!rect || !child->active_self())
            continue;
        if (PortraitLayout* turned = child->get_component<PortraitLayout>())
            turned->apply(*rect, portrait);
        // With both anchors on the left edge, sizeDelta.x alone is the width.
        rect->anchorMin.x = rect->anchorMax.x = 0;
        // The pivot share turns a left edge into a pivot position: widths 100 and 50, pivots 0.5
        // and spacing 10 give 50 and 135.
        rect->anchoredPosition.x = x + rect->pivot.x * rect->sizeDelta.x;
        x += rect->sizeDelta.x + spacing;
    }
}

// After the swap this component holds the placement not in use. applied_ lets a swap happen only
// when the orientation changes; a second swap for the same one would bring the wrong placement
// back.
void PortraitLayout::apply(RectTransform& rect, bool portrait)
{
    if (portrait == applied_)
        return;
    applied_ = portrait;
    std::swap(rect.anchorMin, anchorMin);
    std::swap(rect.anchorMax, anchorMax);
    std::swap(rect.pivot, pivot);
    std::swap(rect.anchoredPosition, anchoredPosition);
    std::swap(rect.sizeDelta, sizeDelta);
}

float Canvas::scale_factor(vec2 screen) const
{
    // Sizes of zero or less leave here, before the divisions and logarithms below.
    if (!scaleWithScreenSize || renderMode == RenderMode::WorldSpace ||
        referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    if (shrinkToFit)
    {
        vec2 ref = referenceResolution;
        // A 1280 x 720 reference on a 720 x 1280 screen is turned and scales by 1; unturned it
        // would scale by 0.5625.
        if (turnWithScreen && (screen.y > screen.x) != (ref.y > ref.x))
            ref = {ref.y, ref.x};
        return std::min(screen.x / ref.x, screen.y / ref.y);
    }
    // Interpolating in log space keeps the scale symmetric between wide and tall screens.
    float lw = std::log2(screen.x / referenceResolution.x);
    float lh = std::log2(screen.y / referenceResolution.y);
    // At a match of 0.5, a screen twice as wide and half as high as the reference gives exactly 1.
    return std::exp2(lw + (lh - lw) * matchWidthOrHeight);
}
} // namespace platform

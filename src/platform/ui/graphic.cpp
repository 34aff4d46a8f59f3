/*
 * Registers the fields of images and labels, and works out what drawing needs from them: a clamped
 * fill, the sprite or icon behind a name, and a label's size. Names are looked up afresh at every
 * call, so no pointer into the icon set is kept here across a reload.
 */
#include "platform/ui/graphic.h"

#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/icons.h"
#include "platform/ui/sprites.h"

namespace platform
{
GW_COMPONENT(Image)
{
    GW_FIELD(sprite);
    GW_FIELD(color);
    GW_FIELD(imageType);
    GW_FIELD(fillMethod);
    GW_FIELD(fillAmount);
    GW_FIELD(preserveAspect);
    GW_FIELD(raycastTarget);
}

GW_COMPONENT(Text)
{
    GW_FIELD(text);
    GW_FIELD(fontSize).min(1);
    GW_FIELD(bold);
    GW_FIELD(color);
    GW_FIELD(alignment);
    GW_FIELD(wrap);
    GW_FIELD(outline);
    GW_FIELD(outlineColor);
    GW_FIELD(outlineWidth).min(0).max(0.45f);
    GW_FIELD(raycastTarget);
}

float Image::fill_amount() const
{
    // NaN reads as empty rather than poisoning the shader.
    if (!(fillAmount > 0))
        return 0;
    return fillAmount > 1 ? 1 : fillAmount;
}

void Image::set_fill_amount(float v)
{
    // fill_amount() reads the field, so the raw value goes in first and is then replaced by its
    // clamped form: 1.7 is stored as 1, NaN as 0.
    fillAmount = v;
    fillAmount = fill_amount();
}

const Sprite* Image::sprite_data() const
{
    return sprite.empty() ? nullptr : SpriteAtlas::builtin().find(sprite);
}

const Icon* Image::icon_data() const
{
    return sprite.empty() ? nullptr : world().services().icons().find(sprite);
}

void Image::awake()
{
    if (!sprite.empty() && !sprite_data() && !icon_data())
        report_fault(*this, "sprite", "unknown sprite \"" + sprite + "\"");
}

TextFit fit_label(const Font& font, const Text& text, const Canvas& canvas, float canvas_scale,
                  vec2 size, TextLayout& scratch)
{
    // Pixels over pixels per unit give canvas units: 12 pixels at scale 0.5 is 24 units. Without a
    // positive scale there is no minimum.
    const float min_size =
        canvas_scale > 0 ? canvas.screen_fit.min_text_pixels / canvas_scale : 0.0f;
    return fit_text(font, text.text, float(text.fontSize), min_size, {size.x, size.y}, text.wrap,
                    scratch);
}
} // namespace platform

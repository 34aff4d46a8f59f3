// Interface graphics: images (an icon, a sprite or plain colour, simple, sliced or filled) and text
// labels. Both can be pointer targets (raycastTarget).
#pragma once

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

#include <string>

namespace platform
{
struct Sprite;
struct Icon;
class Canvas;
class Font;
struct TextFit;
struct TextLayout;

class Image final : public Component
{
public:
    GW_ENUM(Type, Simple, Sliced, Filled);
    GW_ENUM(FillMethod, Horizontal, Vertical, Radial360);
    std::string sprite; // an icon's or a built-in sprite's name; empty draws plain colour
    Color color{1, 1, 1, 1};
    Type imageType = Type::Simple; // "type" names the component in data
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1; // read through fill_amount(): always 0..1
    bool preserveAspect = false;
    bool raycastTarget = true;

    float fill_amount() const;
    void set_fill_amount(float v);
    const Sprite* sprite_data() const; // null for plain colour, an icon or an unknown name
    const Icon* icon_data() const;     // null unless the name is an icon's

private:
    void awake() override;
};

class Text final : public Component
{
public:
    GW_ENUM(Anchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
            LowerLeft, LowerCenter, LowerRight);
    std::string text;
    int fontSize = 24; // canvas units
    bool bold = false;
    Color color{1, 1, 1, 1};
    Anchor alignment = Anchor::MiddleCenter;
    bool wrap = true;
    bool outline = false;
    Color outlineColor{0, 0, 0, 0.75f};
    float outlineWidth = 0.18f; // of the glyph's distance field, 0..0.45
    bool raycastTarget = true;  // as for images; labels over the play area should turn it off
};

// The size in canvas units a label draws at in its rectangle (`size`, canvas units) on a canvas
// drawn at `canvas_scale` pixels per unit: its own, kept readable on screen and fitted to the
// rectangle (fit_text).
TextFit fit_label(const Font& font, const Text& text, const Canvas& canvas, float canvas_scale,
                  vec2 size, TextLayout& scratch);
} // namespace platform

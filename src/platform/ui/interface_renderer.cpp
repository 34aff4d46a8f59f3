/*
 * Turns the laid-out interface into textured quads for a UiBatch. Each draw lays the interface out
 * afresh for the viewport, then walks the elements in draw order, image before text, and adds the
 * focus frame last so that it lies on top. Images split into icons, nine-piece sprites and plain
 * quads, and text into one quad per glyph. These place their corners as fractions of the element's
 * four screen corners, so a turned or projected rectangle carries its content with it. The element
 * list filled at the start of a draw is read again for the focus frame.
 */
#include "platform/ui/interface_renderer.h"

#include "platform/core/services.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/icons.h"
#include "platform/ui/sprites.h"

#include <algorithm>

namespace platform
{
namespace
{
// A point of the element's quad at fractions (u, v) of its width and height.
vec2 at(const vec2* c, float u, float v)
{
    // Corners run bottom-left, bottom-right, top-right, top-left. The point is found along the
    // bottom and top edges first, then between them: (0.5, 1) is the middle of the top edge.
    // Fractions outside 0 to 1 carry on past the quad.
    vec2 bottom = c[0] + (c[1] - c[0]) * u;
    vec2 top = c[3] + (c[2] - c[3]) * u;
    return bottom + (top - bottom) * v;
}

Color multiply(Color a, Color b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A filled image's fill on the quad; false when nothing of it shows.
bool fill(const Image& img, UiQuad& q)
{
    // An image that is not of the filled type shows whole, and q keeps its fill fields as they
    // were.
    if (img.imageType != Image::Type::Filled)
        return true;
    q.filled = true;
    q.fill_amount = img.fill_amount();
    q.fill_method = img.fillMethod == Image::FillMethod::Horizontal ? FillMethod::Horizontal
                    : img.fillMethod == Image::FillMethod::Vertical ? FillMethod::Vertical
                                                                    : FillMethod::Radial;
    return q.fill_amount > 0;
}
} // namespace

std::unique_ptr<InterfaceRenderer> InterfaceRenderer::create(World& world, TextureCache& textures,
                                                             std::string* error)
{
    auto batch = UiBatch::create(textures, error);
    if (!batch)
        return nullptr;
    return std::unique_ptr<InterfaceRenderer>(new InterfaceRenderer(world, std::move(batch)));
}

void InterfaceRenderer::draw(glm::ivec2 viewport)
{
    // Laid out for the viewport being drawn, so the corners are in its pixels. It has to come
    // before draw_focus(), which looks the focused button up in elements_.
    InterfaceLayout::run(world_, vec2(viewport), elements_);
    batch_->begin(viewport);
    // Counts elements, not quads: one that returns early, being fully transparent for instance,
    // still counts.
    drawn_ = 0;
    for (const InterfaceElement& e : elements_)
    {
        if (e.image)
            draw_image(e);
        if (e.text)
            draw_text(e);
        ++drawn_;
    }
    draw_focus();
    batch_->end();
}

void InterfaceRenderer::draw_focus()
{
    const InterfaceEvents* events = world_.find_subsystem<InterfaceEvents>();
    const Button* focus = events ? events->focused() : nullptr;
    if (!focus)
        return;
    // The button's own object must be among the drawn elements. A button without an enabled image
    // or text on the same object gets no frame.
    const InterfaceElement* shown = nullptr;
    for (const InterfaceElement& e : elements_)
        if (e.object == &focus->object())
            shown = &e;
    if (!shown)
        return;
    // A bright frame just outside the button, its width in canvas units like the art.
    constexpr float kWidth = 4, kGap = 4;
    constexpr Color kFrame{1, 1, 1, 0.95f}; // white: the chosen gun and power wear yellow
    const vec2* c = shown->rect->screen_corners();
    // The upright box around all four corners, so a turned button still gets a level frame.
    vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    // At a canvas scale of 2 the bars are 8 pixels wide and stand 8 pixels off, so the box grows
    // by 16 on each side.
    const float w = kWidth * shown->canvas_scale, gap = kGap * shown->canvas_scale;
    lo -= vec2(gap + w);
    hi += vec2(gap + w);
    const Sprite& white = SpriteAtlas::builtin().white();
    // Bottom and top bars take the full width and the side bars fit between them. The colour is
    // slightly see-through, so overlapping corners would show as brighter spots.
    const vec2 bars[4][2] = {{lo, {hi.x, lo.y + w}},
                             {{lo.x, hi.y - w}, hi},
                             {{lo.x, lo.y + w}, {lo.x + w, hi.y - w}},
                             {{hi.x - w, lo.y + w}, {hi.x, hi.y - w}}};
    UiQuad q;
    q.color = kFrame;
    q.uv = white.uv;
    for (const auto& bar : bars)
    {
        q.corners[0] = bar[0];
        q.corners[1] = {bar[1].x, bar[0].y};
        q.corners[2] = bar[1];
        q.corners[3] = {bar[0].x, bar[1].y};
        batch_->add(q, SpriteAtlas::builtin().texture());
    }
}

// An icon keeps its square in the middle of the rectangle; each layer is a distance field drawn
// through the text path, so its edges stay sharp at any size.
void InterfaceRenderer::draw_icon(const InterfaceElement& e, const Icon& icon, Color color)
{
    const vec2 size = e.rect->rect_size();
    if (size.x <= 0 || size.y <= 0)
        return;
    const vec2* c = e.rect->screen_corners();
    // In a 200 by 100 rectangle fu is 0.5 and fv is 1, so the icon spans 0.25 to 0.75 of the width
    // and the full height.
    const float fu = size.x > size.y ? size.y / size.x : 1,
                fv = size.y > size.x ? size.x / size.y : 1;
    UiQuad q;
    q.text = true;
    q.corners[0] = at(c, 0.5f - fu / 2, 0.5f - fv / 2);
    q.corners[1] = at(c, 0.5f + fu / 2, 0.5f - fv / 2);
    q.corners[2] = at(c, 0.5f + fu / 2, 0.5f + fv / 2);
    q.corners[3] = at(c, 0.5f - fu / 2, 0.5f + fv / 2);
    // Set once on the shared quad, so every layer is cut by the same fill and the stack stays
    // together.
    if (!fill(*e.image, q))
        return;
    IconSet& icons = world_.services().icons();
    // Fetched before the loop because a layer's uv is only set once the atlas is baked.
    const TexturePtr& atlas = icons.atlas(); // bakes on the first icon drawn
    for (const IconLayer& l : icon.layers)
    {
        q.color = multiply(color, l.color);
        q.uv = l.uv;
        batch_->add(q, atlas);
    }
}

void InterfaceRenderer::draw_image(const InterfaceElement& e)
{
    const Image& img = *e.image;
    const SpriteAtlas& atlas = SpriteAtlas::builtin();
    Color color = img.color;
    // The button's state colour tints sprites and icons alike; a disabled Button component leaves
    // the image its own colour.
    if (const Button* b = e.object->get_component<Button>(); b && b->enabled())
        color = multiply(color, b->state_color());
    if (color.a <= 0)
        return;
    if (const Icon* icon = img.icon_data())
    {
        draw_icon(e, *icon, color);
        return;
    }
    const Sprite* sprite = img.sprite_data();
    // Without a sprite the white one stands in, giving a plain rectangle of the image's colour.
    const Sprite& s = sprite ? *sprite : atlas.white();
    vec2 corners[4];
    std::copy_n(e.rect->screen_corners(), 4, corners);
    vec2 size = e.rect->rect_size();
    if (img.preserveAspect && sprite && size.x > 0 && size.y > 0)
    {
        // A square sprite in a 200 by 100 rectangle has want 1 and have 2, so fu is 0.5: it keeps
        // the full height and half the width, centred.
        float want = s.size.x / s.size.y, have = size.x / size.y;
        float fu = want < have ? want / have : 1, fv = want < have ? 1 : have / want;
        vec2 c[4] = {
            at(corners, 0.5f - fu / 2, 0.5f - fv / 2), at(corners, 0.5f + fu / 2, 0.5f - fv / 2),
            at(corners, 0.5f + fu / 2, 0.5f + fv / 2), at(corners, 0.5f - fu / 2, 0.5f + fv / 2)};
        std::copy_n(c, 4, corners);
    }
    UiQuad q;
    q.color = color;
    const bool bordered = sprite && s.border != glm::vec4(0) && size.x > 0 && size.y > 0;
    // A bar filled along one axis with a bordered sprite (a pill) draws that sprite sliced over the
    // filled part, so its ends keep their shape rather than stretching into an ellipse.
    const bool linear_fill = img.imageType == Image::Type::Filled &&
                             img.fillMethod != Image::FillMethod::Radial360 && bordered;
    if (linear_fill)
    {
        // The quad itself is shortened here, from the left or from the bottom, instead of going
        // through fill(). Size shrinks with it, since the slicing below measures its corners
        // against the filled part: 200 units at 0.25 become 50. An empty bar returns first, which
        // also keeps zero out of those divisions.
        const float f = img.fill_amount();
        if (f <= 0)
            return;
        vec2 whole[4];
        std::copy_n(corners, 4, whole);
        if (img.fillMethod == Image::FillMethod::Horizontal)
        {
            corners[1] = at(whole, f, 0);
            corners[2] = at(whole, f, 1);
            size.x *= f;
        }
        else
        {
            corners[2] = at(whole, 1, f);
            corners[3] = at(whole, 0, f);
            size.y *= f;
        }
    }
    if ((img.imageType == Image::Type::Sliced && bordered) || linear_fill)
    {
        // Nine pieces: corners keep their size (half the sprite's pixels, in canvas units), edges
        // and middle stretch. Small rectangles shrink the corners to fit.
        float k = std::min(
            {1.0f, size.x / (s.border.x + s.border.z) * 2, size.y / (s.border.y + s.border.w) * 2});
        // Borders are left, bottom, right, top. With 40 on both sides and a width of 20, k is 0.5,
        // so each corner takes 10 units and the two just meet.
        const float xs[4] = {0, s.border.x * 0.5f * k / size.x, 1 - s.border.z * 0.5f * k / size.x,
                             1};
        const float ys[4] = {0, s.border.y * 0.5f * k / size.y, 1 - s.border.w * 0.5f * k / size.y,
                             1};
        // The atlas's texels per sprite pixel, across and down (the atlas need not be square).
        const float du = (s.uv.z - s.uv.x) / s.size.x, dv = (s.uv.w - s.uv.y) / s.size.y;
        const float us[4] = {s.uv.x, s.uv.x + s.border.x * du, s.uv.z - s.border.z * du, s.uv.z};
        // Atlas v runs downwards while ys runs upwards, so this list starts at the sprite's bottom
        // edge, uv.w. That is why vs[j + 1] comes before vs[j] in the quad's uv.
        const float vs[4] = {s.uv.w, s.uv.w - s.border.y * dv, s.uv.y + s.border.w * dv, s.uv.y};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
            {
                q.corners[0] = at(corners, xs[i], ys[j]);
                q.corners[1] = at(corners, xs[i + 1], ys[j]);
                q.corners[2] = at(corners, xs[i + 1], ys[j + 1]);
                q.corners[3] = at(corners, xs[i], ys[j + 1]);
                q.uv = {us[i], vs[j + 1], us[i + 1], vs[j]};
                batch_->add(q, atlas.texture());
            }
        return;
    }
    std::copy_n(corners, 4, q.corners);
    q.uv = s.uv;
    // Radial fills and filled images without a border are handled here, on the whole quad.
    if (!fill(img, q))
        return;
    batch_->add(q, atlas.texture());
}

void InterfaceRenderer::draw_text(const InterfaceElement& e)
{
    const Text& t = *e.text;
    if (t.text.empty() || t.color.a <= 0)
        return;
    const Font* font = default_font(t.bold);
    if (!font)
        return;
    const vec2 size = e.rect->rect_size();
    if (size.x <= 0 || size.y <= 0)
        return;
    const vec2* corners = e.rect->screen_corners();
    const float fitted = fit_label(*font, t, *e.canvas, e.canvas_scale, size, layout_).size;
    // Glyphs are placed in the rectangle's own units, not pixels, at the size fit_label settled
    // on. The alignment is cast by number, so its enum and TextAnchor must keep matching values.
    layout_text(*font, t.text, fitted, {0, 0, size.x, size.y}, TextAnchor(int(t.alignment)), t.wrap,
                layout_);
    UiQuad q;
    q.text = true;
    q.color = t.color;
    if (t.outline)
    {
        q.outline = t.outlineColor;
        q.outline_width = std::clamp(t.outlineWidth, 0.0f, 0.45f);
    }
    for (const PlacedGlyph& g : layout_.glyphs)
    {
        // Dividing by the rectangle's size gives the fractions at() takes: in a width of 200, a
        // glyph from 50 to 60 covers 0.25 to 0.3. A glyph reaching past the rectangle is drawn
        // there, not clipped.
        float u0 = g.rect.x / size.x, u1 = g.rect.z / size.x;
        float v0 = g.rect.y / size.y, v1 = g.rect.w / size.y;
        q.corners[0] = at(corners, u0, v0);
        q.corners[1] = at(corners, u1, v0);
        q.corners[2] = at(corners, u1, v1);
        q.corners[3] = at(corners, u0, v1);
        q.uv = g.uv;
        batch_->add(q, font->atlas());
    }
}
} // namespace platform

// Index: [SECTION] Shapes, [SECTION] The sprite set, [SECTION] The atlas
#include "platform/ui/sprites.h"

#include "platform/core/parallel.h"
#include "platform/ui/shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

namespace platform
{
namespace
{
using namespace shapes;
// At 128 pixels a cell, a row of the 1024-pixel atlas holds eight cells.
constexpr int kAtlas = 1024;
constexpr int kCell = 128;

// [SECTION] Shapes
// Shapes live in a unit cell: (0, 0) bottom-left, (1, 1) top-right. Each is a signed distance
// (negative inside) so that edges get one pixel of anti-aliasing.
using Shape = std::function<float(glm::vec2)>;

// Returns 2n corners, alternately on the outer and inner radius, starting straight up and going
// counter-clockwise. With n = 5 they are 36 degrees apart: outer at 90, inner at 126, outer at
// 162.
std::vector<glm::vec2> star_points(glm::vec2 c, float outer, float inner, int n)
{
    std::vector<glm::vec2> v;
    const float pi = glm::pi<float>();
    for (int i = 0; i < n * 2; ++i)
    {
        float a = pi / 2 + pi * float(i) / float(n);
        float r = i % 2 ? inner : outer;
        v.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * r);
    }
    return v;
}

// Maps the unit cell onto one rectangle of the atlas. It holds the bitmap by reference, so the
// bitmap must exist at its final size before a Painter is made and must outlive it.
struct Painter
{
    Bitmap& image;
    int x0, y0, w, h; // cell in the atlas, pixels (y0 is the top row)

    // Paints colour c over the cell where the shape is inside.
    void fill(const Shape& s, glm::vec4 c) const
    {
        // One pixel in unit-cell terms, 1/124 for a one-cell sprite less its gutter.
        const float px = 1.0f / float(std::max(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Samples at the pixel's centre. Bitmap rows run downwards while shapes have y
                // upwards, so row 0 of a 124-pixel cell samples y = 0.996.
                glm::vec2 p((float(x) + 0.5f) / float(w), 1.0f - (float(y) + 0.5f) / float(h));
                // Distance becomes coverage over one pixel: 1 from half a pixel inside, 0.5 on the
                // edge, 0 from half a pixel outside.
                float cover = std::clamp(0.5f - s(p) / px, 0.0f, 1.0f) * c.w;
                if (cover <= 0)
                    continue;
                Rgba8 d = image.at(x0 + x, y0 + y);
                glm::vec4 dst(d.r, d.g, d.b, d.a);
                dst /= 255.0f;
                // Lays the new colour over what earlier fills left, so the order of fills within a
                // recipe matters. Colours are stored unmultiplied: both are weighted by alpha here
                // and divided by the combined alpha below, which keeps soft edges from darkening.
                glm::vec3 rgb = glm::vec3(c) * cover + glm::vec3(dst) * dst.w * (1 - cover);
                float a = cover + dst.w * (1 - cover);
                if (a > 0)
                    rgb /= a;
                image.set(x0 + x, y0 + y,
                          {uint8_t(rgb.x * 255 + 0.5f), uint8_t(rgb.y * 255 + 0.5f),
                           uint8_t(rgb.z * 255 + 0.5f), uint8_t(a * 255 + 0.5f)});
            }
    }
};

// [SECTION] The sprite set
const glm::vec4 kWhite{1, 1, 1, 1};
const glm::vec4 kShade{0.78f, 0.8f, 0.84f, 1}; // second tone inside white icons

// One sprite to be made. paint may run at the same time as other recipes' paint, so it must draw
// through the Painter it is given and touch no shared state.
struct Recipe
{
    const char* name;
    int cells_w = 1, cells_h = 1;
    glm::vec4 border{0};
    std::function<void(const Painter&)> paint;
};

// Icons are white with a light grey second tone: an Image's colour tints them.
std::vector<Recipe> recipes()
{
    // The paint functions run after recipes() has returned, so they capture this centre by value.
    // A reference would dangle.
    const glm::vec2 c(0.5f);
    // "white" must stay first, because SpriteAtlas::white() returns element 0. The rest are found
    // by name and may be reordered.
    return {
        {"white",
         1,
         1,
         {},
         [](const Painter& p) { p.fill([](glm::vec2) { return -1.0f; }, kWhite); }},
        {"rounded",
         1,
         1,
         {40, 40, 40, 40},
         [c](const Painter& p) {
             // The corner radius is 0.3 of 124 pixels, about 37, which fits inside the 40-pixel
             // border, so slicing never stretches the curve.
             p.fill([c](glm::vec2 q) { return box(q, c, {0.5f, 0.5f}, 0.3f); }, kWhite);
         }},
        {"rounded_outline",
         1,
         1,
         {40, 40, 40, 40},
         [c](const Painter& p) {
             p.fill(
                 [c](glm::vec2 q) {
                     // Both boxes have their corner centres 0.2 from the middle (0.5 - 0.3 and
                     // 0.44 - 0.24), so the line keeps one width, 0.06 or about 7 pixels, round
                     // the corners too.
                     return subtract(box(q, c, {0.5f, 0.5f}, 0.3f),
                                     box(q, c, {0.44f, 0.44f}, 0.24f));
                 },
                 kWhite);
         }},
        {"pill",
         1,
         1,
         {62, 62, 62, 62},
         [c](const Painter& p) {
             // The left and right borders of 62 add up to the whole 124 pixels, as do the top and
             // bottom ones: the sprite is all corners, with no middle left between them.
             p.fill([c](glm::vec2 q) { return box(q, c, {0.5f, 0.5f}, 0.49f); }, kWhite);
         }},
        {"circle",
         1,
         1,
         {},
         [c](const Painter& p) {
             // A radius just short of 0.5 leaves about 2 pixels for the smoothed edge, which the
             // cell would otherwise clip flat.
             p.fill([c](glm::vec2 q) { return circle(q, c, 0.48f); }, kWhite);
         }},
        {"ring",
         1,
         1,
         {},
         [c](const Painter& p) {
             // The absolute value of a distance, less a half-width, turns an outline into a band:
             // here from radius 0.36 to 0.48.
             p.fill([c](glm::vec2 q) { return std::abs(circle(q, c, 0.42f)) - 0.06f; }, kWhite);
         }},
        {"soft_circle",
         1,
         1,
         {},
         [c](const Painter& p) {
             // Eight faint discs of growing radius build up the falloff. The outermost band gets
             // one layer, alpha 0.16, and the centre all eight, 1 - 0.84^8 or about 0.75.
             for (int i = 0; i < 8; ++i)
                 p.fill([c, i](glm::vec2 q) { return circle(q, c, 0.06f * float(i + 1)); },
                        {1, 1, 1, 0.16f});
         }},
        {"crosshair",
         1,
         1,
         {},
         [c](const Painter& p) {
             p.fill(
                 [c](glm::vec2 q) {
                     // The ring spans radii 0.295 to 0.385, and each tick crosses it, showing on
                     // both sides. The ticks' outer round ends pass the cell's edge and are cut
                     // square there.
                     float ring = std::abs(circle(q, c, 0.34f)) - 0.045f;
                     float ticks =
                         std::min(std::min(segment(q, {0.5f, 0.02f}, {0.5f, 0.26f}, 0.035f),
                                           segment(q, {0.5f, 0.74f}, {0.5f, 0.98f}, 0.035f)),
                                  std::min(segment(q, {0.02f, 0.5f}, {0.26f, 0.5f}, 0.035f),
                                           segment(q, {0.74f, 0.5f}, {0.98f, 0.5f}, 0.035f)));
                     return unite(unite(ring, ticks), circle(q, c, 0.05f));
                 },
                 kWhite);
         }},
        {"heart",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     // The two lobes cross at about y = 0.725. The polygon's upper corner stops at
                     // 0.7, just below, so it fills the gap between them without filling the
                     // notch.
                     float l = circle(q, {0.33f, 0.62f}, 0.2f), r = circle(q, {0.67f, 0.62f}, 0.2f);
                     float v =
                         polygon(q, {{0.15f, 0.55f}, {0.5f, 0.12f}, {0.85f, 0.55f}, {0.5f, 0.7f}});
                     return unite(unite(l, r), v);
                 },
                 kWhite);
         }},
        {"star",
         1,
         1,
         {},
         [](const Painter& p) {
             // The centre sits below the middle because a five-pointed star reaches less far down
             // than up: this one spans y from 0.09 to 0.94.
             auto pts = star_points({0.5f, 0.47f}, 0.47f, 0.2f, 5);
             p.fill([pts](glm::vec2 q) { return polygon(q, pts); }, kWhite);
         }},
        {"gear",
         1,
         1,
         {},
         [c](const Painter& p) {
             p.fill(
                 [c](glm::vec2 q) {
                     glm::vec2 d = q - c;
                     float a = std::atan2(d.y, d.x);
                     // cos(8a) gives eight teeth round the circle. Tripling and clamping it
                     // flattens the waves into tooth tops at radius 0.43 and gaps at 0.29, with
                     // steep sides between. On those sides the result is not an exact distance, so
                     // their edges come out a little harder.
                     float teeth = 0.36f + 0.07f * std::clamp(std::cos(a * 8) * 3, -1.0f, 1.0f);
                     return subtract(glm::length(d) - teeth, circle(q, c, 0.13f));
                 },
                 kWhite);
         }},
        {"sound_on",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     float body = polygon(q, {{0.12f, 0.38f},
                                              {0.3f, 0.38f},
                                              {0.52f, 0.18f},
                                              {0.52f, 0.82f},
                                              {0.3f, 0.62f},
                                              {0.12f, 0.62f}});
                     // max() intersects the ring with the half-plane right of x = 0.6, leaving
                     // just the arc that faces away from the speaker.
                     float w1 =
                         std::max(std::abs(circle(q, {0.5f, 0.5f}, 0.2f)) - 0.04f, 0.6f - q.x);
                     float w2 =
                         std::max(std::abs(circle(q, {0.5f, 0.5f}, 0.34f)) - 0.04f, 0.62f - q.x);
                     return unite(body, unite(w1, w2));
                 },
                 kWhite);
         }},
        {"sound_off",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     // The same outline as in sound_on, so the speaker stays put when one icon
                     // replaces the other. Change both together.
                     float body = polygon(q, {{0.12f, 0.38f},
                                              {0.3f, 0.38f},
                                              {0.52f, 0.18f},
                                              {0.52f, 0.82f},
                                              {0.3f, 0.62f},
                                              {0.12f, 0.62f}});
                     float x = unite(segment(q, {0.62f, 0.36f}, {0.86f, 0.64f}, 0.045f),
                                     segment(q, {0.62f, 0.64f}, {0.86f, 0.36f}, 0.045f));
                     return unite(body, x);
                 },
                 kWhite);
         }},
        {"vibrate",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     return box(q, {0.5f, 0.5f}, {0.17f, 0.32f}, 0.06f);
                 },
                 kWhite);
             // Painted over the body, so it has to come after it. The shaded area sits slightly
             // high, leaving 0.1 of body below it and 0.06 above.
             p.fill(
                 [](glm::vec2 q) {
                     return box(q, {0.5f, 0.52f}, {0.12f, 0.24f}, 0.02f);
                 },
                 kShade);
             p.fill(
                 [](glm::vec2 q) {
                     // Two bars on each side, the outer ones shorter (0.16 against 0.3 between
                     // their end points) and thinner, so the shaking seems to fade outwards.
                     return unite(unite(segment(q, {0.2f, 0.35f}, {0.2f, 0.65f}, 0.035f),
                                        segment(q, {0.8f, 0.35f}, {0.8f, 0.65f}, 0.035f)),
                                  unite(segment(q, {0.08f, 0.42f}, {0.08f, 0.58f}, 0.03f),
                                        segment(q, {0.92f, 0.42f}, {0.92f, 0.58f}, 0.03f)));
                 },
                 kWhite);
         }},
        {"rocket",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     // The nose starts at 0.72, below the body's top at 0.74. The overlap hides
                     // the body's rounded upper corners and leaves no seam.
                     return unite(box(q, {0.5f, 0.48f}, {0.1f, 0.26f}, 0.05f),
                                  polygon(q, {{0.4f, 0.72f}, {0.5f, 0.92f}, {0.6f, 0.72f}}));
                 },
                 kWhite);
             p.fill(
                 [](glm::vec2 q) {
                     // The second fin is the first mirrored about x = 0.5. Each has its long side
                     // on the body's edge, at x = 0.4 or 0.6.
                     return unite(polygon(q, {{0.4f, 0.36f}, {0.26f, 0.18f}, {0.4f, 0.26f}}),
                                  polygon(q, {{0.6f, 0.36f}, {0.6f, 0.26f}, {0.74f, 0.18f}}));
                 },
                 kShade);
         }},
        {"arrow_up",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     // The shaft rises to 0.54, past the head's base at 0.5. If the two merely
                     // touched, the distance along the join would be 0, the coverage one half, and
                     // a faint line would show.
                     return unite(polygon(q, {{0.16f, 0.5f}, {0.5f, 0.88f}, {0.84f, 0.5f}}),
                                  box(q, {0.5f, 0.32f}, {0.13f, 0.22f}, 0.03f));
                 },
                 kWhite);
         }},
        {"play",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     // The tip is at mid-height, and the triangle is set a little right of centre
                     // to balance its heavy left side.
                     return polygon(q, {{0.28f, 0.16f}, {0.28f, 0.84f}, {0.84f, 0.5f}});
                 },
                 kWhite);
         }},
        {"pause",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     return unite(box(q, {0.34f, 0.5f}, {0.09f, 0.32f}, 0.03f),
                                  box(q, {0.66f, 0.5f}, {0.09f, 0.32f}, 0.03f));
                 },
                 kWhite);
         }},
        {"flag",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     // The pole goes down first, so the cloth, which starts at x = 0.24, covers
                     // the last 0.015 of its width.
                     return segment(q, {0.22f, 0.1f}, {0.22f, 0.9f}, 0.035f);
                 },
                 kShade);
             p.fill(
                 [](glm::vec2 q) {
                     // Moving the sample point down by the wave moves the cloth up by it. Across
                     // the cloth's width, 0.56, the sine makes about one and a quarter turns.
                     float wave = 0.03f * std::sin(q.x * 14);
                     return box(q - glm::vec2(0, wave), {0.52f, 0.68f}, {0.28f, 0.17f});
                 },
                 kWhite);
         }},
        {"trophy",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     // A disc cut level at y = 0.86 for the rim. It reaches down to 0.38, where
                     // the stem, whose top is at 0.4, runs into it.
                     float cup = std::max(circle(q, {0.5f, 0.66f}, 0.28f), q.y - 0.86f);
                     float handles = unite(std::abs(circle(q, {0.24f, 0.7f}, 0.1f)) - 0.03f,
                                           std::abs(circle(q, {0.76f, 0.7f}, 0.1f)) - 0.03f);
                     float stem = box(q, {0.5f, 0.3f}, {0.05f, 0.1f});
                     float base = box(q, {0.5f, 0.16f}, {0.2f, 0.05f}, 0.02f);
                     return unite(unite(cup, handles), unite(stem, base));
                 },
                 kWhite);
         }},
        {"skull",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     return unite(circle(q, {0.5f, 0.56f}, 0.32f),
                                  box(q, {0.5f, 0.26f}, {0.18f, 0.12f}, 0.04f));
                 },
                 kWhite);
             // The eyes are painted dark, not cut out, so they stay opaque over any background and
             // stay dark under a tint, which multiplies the colour.
             p.fill(
                 [](glm::vec2 q) {
                     return unite(circle(q, {0.38f, 0.54f}, 0.08f),
                                  circle(q, {0.62f, 0.54f}, 0.08f));
                 },
                 {0.2f, 0.2f, 0.24f, 1});
         }},
        {"check",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     // Both strokes share the point (0.4, 0.26), where their round ends form a
                     // smooth elbow.
                     return unite(segment(q, {0.18f, 0.5f}, {0.4f, 0.26f}, 0.07f),
                                  segment(q, {0.4f, 0.26f}, {0.84f, 0.74f}, 0.07f));
                 },
                 kWhite);
         }},
        {"cross",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     return unite(segment(q, {0.22f, 0.22f}, {0.78f, 0.78f}, 0.07f),
                                  segment(q, {0.22f, 0.78f}, {0.78f, 0.22f}, 0.07f));
                 },
                 kWhite);
         }},
        {"bolt",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     // The outline is concave at (0.46, 0.46) and (0.52, 0.58). The even-odd test
                     // in polygon() copes with that, as long as the corners are listed in order
                     // round the edge.
                     return polygon(q, {{0.58f, 0.94f},
                                        {0.22f, 0.46f},
                                        {0.46f, 0.46f},
                                        {0.38f, 0.06f},
                                        {0.78f, 0.58f},
                                        {0.52f, 0.58f}});
                 },
                 kWhite);
         }},
        {"wrench",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     float handle = segment(q, {0.22f, 0.22f}, {0.62f, 0.62f}, 0.07f);
                     // The square bites the jaw out of the head's upper right. The handle is added
                     // after the cut, and its end stops short of the square, so it does not fill
                     // the jaw again.
                     float head = subtract(circle(q, {0.7f, 0.7f}, 0.2f),
                                           box(q, {0.8f, 0.8f}, {0.08f, 0.08f}));
                     return unite(handle, head);
                 },
                 kWhite);
         }},
        {"car",
         1,
         1,
         {},
         [](const Painter& p) {
             p.fill(
                 [](glm::vec2 q) {
                     float body = box(q, {0.5f, 0.42f}, {0.4f, 0.12f}, 0.05f);
                     float cabin =
                         polygon(q, {{0.26f, 0.52f}, {0.36f, 0.7f}, {0.66f, 0.7f}, {0.76f, 0.52f}});
                     return unite(body, cabin);
                 },
                 kWhite);
             p.fill(
                 [](glm::vec2 q) {
                     // The wheel centres lie on the body's lower edge, y = 0.3, so half of each
                     // wheel hangs below. They need a fill of their own for the dark colour.
                     return unite(circle(q, {0.3f, 0.3f}, 0.1f), circle(q, {0.7f, 0.3f}, 0.1f));
                 },
                 {0.2f, 0.2f, 0.24f, 1});
             p.fill(
                 [](glm::vec2 q) {
                     return polygon(q,
                                    {{0.34f, 0.54f}, {0.4f, 0.66f}, {0.62f, 0.66f}, {0.7f, 0.54f}});
                 },
                 kShade);
         }},
        {"card",
         1,
         1,
         {36, 36, 36, 36},
         [c](const Painter& p) {
             p.fill([c](glm::vec2 q) { return box(q, c, {0.5f, 0.5f}, 0.22f); }, kWhite);
             p.fill(
                 [c](glm::vec2 q) {
                     // An inner line about 3 pixels wide, 0.06 in from the edge. Its corner curve
                     // ends some 29 pixels in, inside the 36-pixel border, so slicing keeps it as
                     // drawn.
                     return std::abs(box(q, c, {0.44f, 0.44f}, 0.17f)) - 0.012f;
                 },
                 kShade);
         }},
        {"gradient_v",
         1,
         1,
         {},
         [](const Painter& p) {
             // Each pass covers everything below its own height, so layers pile up towards the
             // bottom: one at the top, alpha 0.1, and sixteen in the lowest band, 1 - 0.9^16 or
             // about 0.81.
             for (int i = 0; i < 16; ++i)
                 p.fill([i](glm::vec2 q) { return q.y - float(i + 1) / 16.0f; }, {1, 1, 1, 0.1f});
         }},
    };
}
} // namespace

// [SECTION] The atlas
SpriteAtlas::SpriteAtlas()
{
    texture_ = std::make_shared<Texture>();
    texture_->name = "sprites";
    texture_->repeat = false;
    const std::vector<Recipe> all = recipes();
    // Places are worked out for all recipes first, because the bitmap's height depends on them and
    // the texture coordinates depend on that height.
    std::vector<glm::ivec2> corners; // of each recipe's cells, pixels from the top-left
    int cx = 0, cy = 0, bottom = 0;
    for (const Recipe& r : all)
    {
        const int w = kCell * r.cells_w, h = kCell * r.cells_h;
        // Starts a new row when the cell would cross the right edge: the ninth recipe finds cx at
        // 1024 and goes to (0, 128). Rows step down by one cell, which suits recipes one cell
        // tall, as all of these are.
        if (cx + w > kAtlas)
        {
            cx = 0;
            cy += kCell;
        }
        corners.push_back({cx, cy});
        bottom = std::max(bottom, cy + h);
        cx += w;
    }
    // Only as tall as the cells need: every row more is painted, uploaded and filtered for nothing.
    int height = 1;
    // Rounds up to a power of two. The 28 recipes fill four rows, so bottom is 512 and the height
    // stops at exactly 512.
    while (height < bottom)
        height *= 2;
    // Must come before the Painters below, which keep a reference to this image.
    texture_->image = Bitmap(kAtlas, height);
    const float aw = float(kAtlas), ah = float(height);
    // Filled completely before painting starts, so the vector no longer grows while the paint
    // calls read from it.
    std::vector<Painter> cells;
    for (size_t i = 0; i < all.size(); ++i)
    {
        const Recipe& r = all[i];
        const int x = corners[i].x, y = corners[i].y;
        const int w = kCell * r.cells_w, h = kCell * r.cells_h;
        // A 2-pixel gutter keeps neighbours from bleeding in under filtering.
        cells.push_back(Painter{texture_->image, x + 2, y + 2, w - 4, h - 4});
        Sprite s;
        s.name = r.name;
        s.size = {float(w - 4), float(h - 4)};
        // The same 2-pixel inset as the Painter's, as fractions of the atlas: the first cell runs
        // from 2/1024 to 126/1024 across. v counts from the top, like the bitmap's rows.
        s.uv = {float(x + 2) / aw, float(y + 2) / ah, float(x + w - 2) / aw, float(y + h - 2) / ah};
        s.border = r.border;
        if (s.name == "white") // sample its middle only: plain colour everywhere
            s.uv = {float(x + 40) / aw, float(y + 40) / ah, float(x + 80) / aw, float(y + 80) / ah};
        // Sprites keep the recipes' order, on which white() relies.
        sprites_.push_back(std::move(s));
    }
    // Painting is most of the launch's interface work; each recipe keeps to its own cell.
    run_in_parallel(all.size(), [&](size_t i) { all[i].paint(cells[i]); });
}

// The local static is built by the first caller, which waits for the painting; other threads
// calling meanwhile wait too. It then lives until the program exits.
const SpriteAtlas& SpriteAtlas::builtin()
{
    static const SpriteAtlas atlas;
    return atlas;
}

// Compares names one by one, exact and case-sensitive. The pointer refers into sprites_, which
// does not change after construction, so it stays good as long as the atlas does.
const Sprite* SpriteAtlas::find(std::string_view name) const
{
    for (const Sprite& s : sprites_)
        if (s.name == name)
            return &s;
    return nullptr;
}
} // namespace platform

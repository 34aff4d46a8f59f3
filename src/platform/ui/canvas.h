// Canvases and interface rectangles. A screen-space canvas covers the screen in pixels (origin
// bottom-left), scaled from its reference resolution; a world-space canvas sits in the scene and
// turns to face the camera (health bars). A rectangle is placed in its parent's by anchors, pivot,
// anchored position and size delta; its object's transform holds the result, so writing the
// transform position (in pixels for screen-space canvases) moves the rectangle. On a portrait
// screen (taller than wide) a turning canvas fits its reference resolution turned upright, and a
// rectangle with a PortraitLayout takes that layout's placement instead of its own. A RowLayout
// packs the shown children of its object side by side.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace platform
{
class Canvas final : public Component
{
public:
    GW_ENUM(RenderMode, ScreenSpaceOverlay, WorldSpace);
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    bool scaleWithScreenSize = true;
    vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f; // 0 follows the width, 1 the height
    bool shrinkToFit = false;        // instead: the whole reference area stays on any screen
    bool turnWithScreen = false;     // with shrinkToFit: portrait screens fit the reference upright
    int sortingOrder = 0;            // higher draws on top and is hit first
    bool faceCamera = true;          // world space: turn to the camera every frame

    // Ours: how the canvas keeps to the screen. A label is drawn at its own size raised to the
    // smallest readable one, then fitted (never below it) to its rectangle. A world-space canvas
    // close to the camera is drawn no wider than its share of the screen, shrunk about its pivot,
    // and one at the edge is pushed back whole onto the screen.
    struct ScreenFit
    {
        using gw_record_tag = void;
        float min_text_pixels = 12;  // screen pixels; 0: no floor
        float max_screen_share = 0;  // world space: of the screen's shorter side; 0: no cap
        bool keep_on_screen = false; // world space
    };
    ScreenFit screen_fit;

    // Canvas units to pixels for a screen of this size (1 when not scaling).
    float scale_factor(vec2 screen) const;
};

class RectTransform final : public Component
{
public:
    vec2 anchorMin{0.5f, 0.5f};
    vec2 anchorMax{0.5f, 0.5f};
    vec2 pivot{0.5f, 0.5f};
    vec2 anchoredPosition{0, 0};
    vec2 sizeDelta{100, 100};

    // Size in canvas units as last laid out.
    vec2 rect_size() const { return size_; }
    // The rectangle's corners in screen pixels as last laid out: bottom-left, bottom-right,
    // top-right, top-left. For world-space canvases these are projected through the camera.
    const vec2* screen_corners() const { return corners_; }
    vec2 screen_center() const { return (corners_[0] + corners_[2]) * 0.5f; }
    bool on_screen() const { return on_screen_; }

private:
    friend struct InterfaceLayout;
    vec2 size_{0, 0};
    vec2 corners_[4] = {};
    vec2 last_local_{0, 0};
    bool placed_ = false;
    bool on_screen_ = false;
};
// The rectangle's placement on a portrait screen. Both placements are kept: the layout swaps them
// whenever the screen turns, so a move made in one orientation stays with that orientation.
class PortraitLayout final : public Component
{
public:
    vec2 anchorMin{0.5f, 0.5f};
    vec2 anchorMax{0.5f, 0.5f};
    vec2 pivot{0.5f, 0.5f};
    vec2 anchoredPosition{0, 0};
    vec2 sizeDelta{100, 100};

    // Puts the placement for this orientation into the rectangle.
    void apply(RectTransform& rect, bool portrait);

private:
    bool applied_ = false; // the rectangle holds the portrait placement
};

// Lays the object's shown children out in a row from its left edge, `spacing` canvas units apart,
// in their order: a hidden child takes no room, so the row closes up around it. Each child keeps
// its size and its place up and down.
class RowLayout final : public Component
{
public:
    float spacing = 0;

    void arrange(Object& row, bool portrait);
};
} // namespace platform

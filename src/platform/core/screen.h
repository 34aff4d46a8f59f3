// The screen the game and its interface see, in pixels: one per run's services, set by the backend
// (window or headless).
// Display: what the game asks of the window (its settings); the window backend applies it.
#pragma once

namespace platform
{
struct Screen
{
    int width = 1280;
    int height = 720;
    // The part of the screen the interface may use, as pixels kept clear at each edge (a notch, a
    // rounded corner). SDL 2 reports none for a window, so there the window is the safe area.
    int safe_left = 0, safe_bottom = 0, safe_right = 0, safe_top = 0;
};

struct Display
{
    static inline bool fullscreen = false;
    static inline bool vsync = true;
    static inline int frame_cap = 0; // frames per second at most; 0: no cap of the player's
};
} // namespace platform

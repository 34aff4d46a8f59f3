// The screen the game and its interface see, in pixels; the backend sets it (window or headless).
#pragma once

namespace platform
{
struct Screen
{
    static inline int width = 1280;
    static inline int height = 720;
};
} // namespace platform

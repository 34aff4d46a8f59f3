// The directional light (the sun) of a scene: colour, strength, shadows and the fill light that
// faces in shade receive.
#pragma once

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform
{
class Light final : public Component
{
public:
    Color color{1.0f, 0.97f, 0.9f, 1};
    float intensity = 1;
    bool shadows = true;
    float shadowDistance = 90; // world units in front of the camera that get shadows
    Color ambientColor{0.82f, 0.86f, 0.95f, 1};
    // The way the light travels: the object's forward axis.
    vec3 direction() const;
};
} // namespace platform

// HealthBarRefs: a unit's health bar drawn in the world, with the further bars of the same unit
// (one per camera view) that always show the same values.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace platform
{
class Image;
class Text;
} // namespace platform

namespace game
{
class HealthBarRefs final : public platform::Component
{
public:
    platform::Ref<platform::Object> canvas;     // turned to face the camera every frame
    platform::Ref<platform::Object> mainCamera; // looked up before the first frame
    platform::Ref<platform::Image> sliderImage;
    platform::Ref<platform::Text> healthCountText;
    std::vector<platform::Ref<HealthBarRefs>> allViewHealthBarRefs;

    void UpdateHealthBar(float startHealth, float currentHealth);
    void SetSliderValueAndText(float percent, float currentHealth);

private:
    void start() override;
    void update() override;
};
} // namespace game

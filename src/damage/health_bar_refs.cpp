#include "damage/health_bar_refs.h"

#include "platform/core/format.h"
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace game
{
GW_COMPONENT(HealthBarRefs)
{
    GW_FIELD(canvas);
    GW_FIELD(mainCamera);
    GW_FIELD(sliderImage);
    GW_FIELD(healthCountText);
    GW_FIELD(allViewHealthBarRefs);
    GW_OP(UpdateHealthBar);
    GW_OP(SetSliderValueAndText);
}

void HealthBarRefs::start()
{
    if (platform::Camera* cam = platform::Camera::main(world()))
        mainCamera = &cam->object();
}

void HealthBarRefs::update()
{
    // A world-space canvas that faces the camera by itself is turned by the interface layout,
    // which every hit test and every drawn frame runs: a second turn here would be undone at
    // random moments and leave a headless run's state hanging on when the layout last ran.
    if (!canvas || !mainCamera)
        return;
    if (const platform::Canvas* c = canvas->get_component<platform::Canvas>();
        c && c->renderMode == platform::Canvas::RenderMode::WorldSpace && c->faceCamera)
        return;
    canvas->transform().look_at(mainCamera->transform().position());
}

void HealthBarRefs::UpdateHealthBar(float startHealth, float currentHealth)
{
    float percent = 1 - (startHealth - currentHealth) / startHealth;
    SetSliderValueAndText(percent, currentHealth);
    for (const platform::Ref<HealthBarRefs>& bar : allViewHealthBarRefs)
        bar->SetSliderValueAndText(percent, currentHealth);
}

void HealthBarRefs::SetSliderValueAndText(float percent, float currentHealth)
{
    sliderImage->set_fill_amount(platform::clamp01(percent));
    healthCountText->text = platform::format_general(currentHealth);
}
} // namespace game

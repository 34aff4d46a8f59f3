// MainMenuHeistManager: the staged heist after play is pressed in the main menu: sirens, the
// character and camera move, the getaway car leaves with money and tyre smoke, then the run loads.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <vector>

namespace platform
{
class Animation;
class Animator;
} // namespace platform

namespace game
{
class MainMenuHeistManager final : public platform::Component
{
public:
    static inline platform::Ref<MainMenuHeistManager> instance;
    platform::Ref<platform::Animation> playerParentAnim;
    platform::Ref<platform::Animation> CarNPlayerAnim;
    platform::Ref<platform::Animation> cameraAnim;
    platform::Ref<platform::Animator> playerAnimator; // "Anim" selects the pose
    platform::Ref<platform::Object> tireParticles;
    platform::Ref<platform::Object> moneyFlyingInBack;
    std::vector<platform::Ref<platform::Animation>> wheelAnims;
    std::vector<platform::Ref<platform::Animation>> sirenLightsAnims;

    platform::RoutineHandle Hiest();
    void StartTheHiest() { Hiest(); }

private:
    void awake() override;
    platform::Routine hiest();
};
} // namespace game

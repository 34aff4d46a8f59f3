// LevelLoader: alone in the start-up scene; opens the scene stored under "sceneNumber" (the main
// menu in practice).
#pragma once

#include "platform/core/component.h"

namespace game
{
class LevelLoader final : public platform::Component
{
private:
    void awake() override;
};
} // namespace game

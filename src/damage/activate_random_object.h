// ActivateRandomObject: a piece of scenery that shows one randomly chosen variant of itself each
// time a marker collider passes through its trigger.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace game
{
class ActivateRandomObject final : public platform::Component
{
public:
    std::vector<platform::Ref<platform::Object>> randomObjects;

private:
    void on_trigger_enter(platform::Collider& other) override;
};
} // namespace game

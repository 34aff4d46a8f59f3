// Test: a walker used while building scenes: the two input axes move it, and its legs circle
// about it in time.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <vector>

namespace game
{
class Test final : public platform::Component
{
public:
    std::vector<platform::Ref<platform::Object>> legs;
    float speed = 5;
    float legSpeed = 1;
    platform::vec3 direction{0, 0, 0};
    std::vector<platform::vec3> legDirections;

private:
    void start() override;
    void update() override;
};
} // namespace game

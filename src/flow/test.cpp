/*
 * Moves its object over the x-z plane from two input axes and sets its legs on a unit circle in
 * local space, each one radian ahead of the one before. start() sizes legDirections to match legs,
 * and update() indexes both by the same number.
 */
#include "flow/test.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"

#include <cmath>

namespace game
{
GW_COMPONENT(Test)
{
    GW_FIELD(legs);
    GW_FIELD(speed);
    GW_FIELD(legSpeed);
    GW_FIELD(direction);
    GW_FIELD(legDirections);
}

namespace
{
constexpr float kStill = 0.00001f; // an axis input below this length moves nothing
} // namespace

void Test::start()
{
    legDirections.assign(legs.size(), platform::vec3(0));
}

void Test::update()
{
    const platform::Input& input = world().input();
    direction = platform::vec3(input.axis("Horizontal"), 0, input.axis("Vertical"));
    const float length = glm::length(direction);
    // Dividing by the length keeps a diagonal no faster than a straight move: (1, 0, 1) becomes
    // about (0.71, 0, 0.71). Near zero the division is skipped.
    direction = length > kStill ? direction / length : platform::vec3(0);
    direction *= speed * world().time().delta_time();
    platform::Transform& t = object().transform();
    t.set_position(t.position() + direction);
    const float time = static_cast<float>(world().time().time());
    for (size_t i = 0; i < legs.size(); ++i)
    {
        const float a = time * legSpeed + static_cast<float>(i);
        legDirections[i] = platform::vec3(std::sin(a), 0, std::cos(a));
        if (legs[i])
            legs[i]->transform().set_local_position(legDirections[i]);
    }
}
} // namespace game

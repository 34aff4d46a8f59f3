#include "enemies/position_follower.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace game
{
GW_COMPONENT(PositionFollower)
{
    GW_FIELD(follower);
    GW_FIELD(target);
}

void PositionFollower::update()
{
    // A pair that has lost either end has nothing left to do.
    if (!follower || !target)
    {
        world().destroy(*this);
        return;
    }
    follower->transform().set_position(target->transform().position());
}
} // namespace game

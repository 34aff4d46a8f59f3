// PositionFollower: pins one object's world position to another's (rotation is left alone).
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game
{
class PositionFollower final : public platform::Component
{
public:
    platform::Ref<platform::Object> follower;
    platform::Ref<platform::Object> target;

private:
    void update() override;
};
} // namespace game

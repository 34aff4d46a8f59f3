// DestroyWall and Explosion: a breakable wall in the scenery. An animation event hides its intact
// pieces and blows everything with a body near it apart.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace game
{
class Explosion final : public platform::Component
{
public:
    float explosionRadius = 5;
    float explosionForce = 10;

    void Explode();
};

class DestroyWall final : public platform::Component
{
public:
    static inline platform::Ref<DestroyWall> instance;
    std::vector<platform::Ref<platform::Object>> explosionObjects; // 0 and 1: the intact wall
    platform::Ref<Explosion> explosion;

    void DestroyTheWall();

private:
    void awake() override;
};
} // namespace game

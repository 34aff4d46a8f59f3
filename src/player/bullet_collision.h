// BulletCollision: a projectile (the player's, a drone's or an enemy's). On its first contact it
// deals its damage to the part of an enemy it hit, shows the hit effect of its type and goes.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace game
{
class BulletCollision final : public platform::Component
{
public:
    GW_ENUM(BulletType, PistolBullet, FireBullet, IceBullet);

    BulletType bulletType = BulletType::PistolBullet;
    float destroyTime = 2; // lifetime in seconds when it hits nothing
    int DamageAmount = 0;  // the player's guns overwrite it per shot

    void InstantiateCollisonParticle(platform::vec3 position,
                                     platform::Ref<platform::Object> parent);

private:
    void start() override;
    void on_collision_enter(const platform::Collision& collision) override;
    bool is_ice() const { return bulletType == BulletType::IceBullet; }

    bool hit_ = false; // only the first contact counts
};
} // namespace game

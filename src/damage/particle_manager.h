// ParticleManager: the effect service of hits (sparks, blood, burns, ice crystals, damage numbers).
// The effects themselves come with the hit particles; until then every request is counted.
#pragma once

#include "damage/stub_calls.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace game
{
class ParticleManager final : public platform::Component
{
public:
    static inline platform::Ref<ParticleManager> instance;

    void GenerateDamageValueParticle(platform::vec3 position, int damage);
    void GenerateBulletCarCollisionParticle(platform::vec3 position);
    void GenerateBulletCharCollisionParticle(platform::vec3 position);
    void GenerateFireCollisionParticle(platform::vec3 position,
                                       platform::Ref<platform::Object> parent);
    void GenerateIceCrystleParticle(platform::vec3 position,
                                    platform::Ref<platform::Object> parent);

    int damage_numbers = 0;
    int car_sparks = 0;
    int blood = 0;
    int burns = 0;
    int ice_crystals = 0;
    StubCalls received;

private:
    void awake() override;
};
} // namespace game

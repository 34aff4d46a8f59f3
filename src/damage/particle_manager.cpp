#include "damage/particle_manager.h"

#include "platform/core/registry.h"

namespace game
{
GW_COMPONENT(ParticleManager)
{
    GW_FIELD(damage_numbers);
    GW_FIELD(car_sparks);
    GW_FIELD(blood);
    GW_FIELD(burns);
    GW_FIELD(ice_crystals);
    GW_OP(GenerateDamageValueParticle);
    GW_OP(GenerateBulletCarCollisionParticle);
    GW_OP(GenerateBulletCharCollisionParticle);
    GW_OP(GenerateFireCollisionParticle);
    GW_OP(GenerateIceCrystleParticle);
}

void ParticleManager::awake()
{
    instance = this;
}

namespace
{
std::string at(platform::vec3 p)
{
    return describe_vec(p.x, p.y, p.z);
}
} // namespace

void ParticleManager::GenerateDamageValueParticle(platform::vec3 position, int damage)
{
    ++damage_numbers;
    note_stub_call(*this, received, "GenerateDamageValueParticle",
                   at(position) + ", " + std::to_string(damage));
}

void ParticleManager::GenerateBulletCarCollisionParticle(platform::vec3 position)
{
    ++car_sparks;
    note_stub_call(*this, received, "GenerateBulletCarCollisionParticle", at(position));
}

void ParticleManager::GenerateBulletCharCollisionParticle(platform::vec3 position)
{
    ++blood;
    note_stub_call(*this, received, "GenerateBulletCharCollisionParticle", at(position));
}

void ParticleManager::GenerateFireCollisionParticle(platform::vec3 position,
                                                    platform::Ref<platform::Object> parent)
{
    ++burns;
    note_stub_call(*this, received, "GenerateFireCollisionParticle",
                   at(position) + ", " + (parent ? parent->path() : "none"));
}

void ParticleManager::GenerateIceCrystleParticle(platform::vec3 position,
                                                 platform::Ref<platform::Object> parent)
{
    ++ice_crystals;
    note_stub_call(*this, received, "GenerateIceCrystleParticle",
                   at(position) + ", " + (parent ? parent->path() : "none"));
}
} // namespace game

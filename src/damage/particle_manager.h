// ParticleManager: the one effect service of a scene. Every request makes a fresh copy of a
// template (sparks, blood, ram sparks, fire, bomb smoke, ice crystals, a floating damage number,
// coins, a coin burst); nothing is reused, and each copy removes itself by its own settings.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <vector>

namespace platform
{
class Camera;
}

namespace game
{
class ParticleManager final : public platform::Component
{
public:
    static inline platform::Ref<ParticleManager> instance;
    platform::Ref<platform::Object> particle; // the coin burst, also the generic effect
    platform::Ref<platform::Object> coin;
    platform::Ref<platform::Object> bulletCarCollisionParticle;
    platform::Ref<platform::Object> bloodParticle;
    platform::Ref<platform::Object> carCollisionParticle;
    platform::Ref<platform::Object> fireCollisionParticle;
    platform::Ref<platform::Object> simpleBombParticle;
    platform::Ref<platform::Object> iceCrystleParticle;
    platform::Ref<platform::Object> damageTextParticle; // inactive, under the interface layer
    platform::Ref<platform::Camera> mainCamera;

    // A unit torn apart: a fire-and-smoke burst at its place and a shake of the camera.
    platform::Ref<platform::Object> explosion_particle;

    struct Tuning
    {
        using gw_record_tag = void;
        // How damage numbers share the screen: hits on one part close together in time add up
        // into one number, and numbers fan out around their hit points so a burst of fire stays
        // readable.
        float merge_seconds = 0.1f;    // game time from a number's first hit
        platform::vec2 spread{90, 40}; // pixels: the widest offset across and up
        int fan_slots = 7;             // offsets taken in turn before they repeat
        float explosion_shake = 1;     // times the camera's own shake
    };
    Tuning tuning;

    void GenerateParticle(platform::vec3 pos);
    void GenerateBulletCarCollisionParticle(platform::vec3 pos);
    void GenerateBulletCharCollisionParticle(platform::vec3 pos);
    void GenerateCarCollisionParticle(platform::vec3 pos);
    void GenerateSimpleBombExplosionParticle(platform::vec3 pos);
    void GenerateFireCollisionParticle(platform::vec3 pos, platform::Ref<platform::Object> parent);
    void GenerateIceCrystleParticle(platform::vec3 pos, platform::Ref<platform::Object> parent);
    void GenerateDamageValueParticle(platform::vec3 pos, int value);
    // A damage number for a hit on `part`: within the merge window it adds to that part's number.
    void damage_value_on(platform::vec3 pos, int value, platform::Object* part);
    void InstantateCoin(platform::vec3 pos, int count);
    void InstantiateCoinParticle(platform::vec3 pos);
    void unit_explosion(platform::vec3 pos);

private:
    void awake() override;
    // A copy of `tmpl` at pos, with the template's rotation or none; null (and a fault naming
    // `field`) when the template is missing.
    platform::Object* copy_at(const platform::Ref<platform::Object>& tmpl, const char* field,
                              platform::vec3 pos, bool template_rotation = true);
    void ride_on(platform::Object* effect, const platform::Ref<platform::Object>& parent);
    platform::vec2 fan_offset();

    struct ShownNumber
    {
        platform::Ref<platform::Object> label;
        platform::Ref<platform::Object> part; // the part hit; none for a number made without one
        double first_hit = 0;                 // scaled seconds
        int total = 0;
    };
    std::vector<ShownNumber> shown_;
    int next_slot_ = 0;
};
} // namespace game

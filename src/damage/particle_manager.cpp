/*
 * Spawns effect copies at world positions, nearly all through copy_at, which reports a missing
 * template and returns null. Damage numbers take a longer path: damage_value_on drops expired
 * entries from shown_, then either adds to the live number of the same part or projects the hit
 * onto the screen, shifts it by fan_offset and has place_on_screen anchor a new label. awake
 * publishes this component as the shared instance.
 */
#include "damage/particle_manager.h"

#include "damage/damage_particle_refs.h"
#include "flow/sound_manager.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "player/camera_movement.h"

#include <algorithm>
#include <cmath>

namespace game
{
GW_RECORD(ParticleManager::Tuning)
{
    GW_FIELD(merge_seconds).min(0.0f).max(1.0f);
    GW_FIELD(spread).min(0.0f).max(400.0f);
    // fan_offset takes a remainder by this value, so the minimum must stay at 1 or more.
    GW_FIELD(fan_slots).min(1).max(32);
    GW_FIELD(explosion_shake).min(0.0f).max(5.0f);
}

GW_COMPONENT(ParticleManager)
{
    GW_FIELD(particle);
    GW_FIELD(coin);
    GW_FIELD(bulletCarCollisionParticle);
    GW_FIELD(bloodParticle);
    GW_FIELD(carCollisionParticle);
    GW_FIELD(fireCollisionParticle);
    GW_FIELD(simpleBombParticle);
    GW_FIELD(iceCrystleParticle);
    GW_FIELD(damageTextParticle);
    GW_FIELD(mainCamera);
    GW_FIELD(explosion_particle);
    GW_FIELD(tuning);
    GW_OP(GenerateParticle);
    GW_OP(GenerateBulletCarCollisionParticle);
    GW_OP(GenerateBulletCharCollisionParticle);
    GW_OP(GenerateCarCollisionParticle);
    GW_OP(GenerateSimpleBombExplosionParticle);
    GW_OP(GenerateFireCollisionParticle);
    GW_OP(GenerateIceCrystleParticle);
    GW_OP(GenerateDamageValueParticle);
    GW_OP(InstantateCoin);
    GW_OP(InstantiateCoinParticle);
}

void ParticleManager::awake()
{
    instance = this;
    if (platform::Camera* cam = platform::Camera::main(world()))
        mainCamera = cam;
}

platform::Object* ParticleManager::copy_at(const platform::Ref<platform::Object>& tmpl,
                                           const char* field, platform::vec3 pos,
                                           bool template_rotation)
{
    if (!tmpl)
    {
        platform::report_fault(*this, field, "no template to copy");
        return nullptr;
    }
    platform::quat rotation =
        template_rotation ? tmpl->transform().rotation() : platform::quat(1, 0, 0, 0);
    return &world().instantiate(*tmpl, pos, rotation);
}

void ParticleManager::ride_on(platform::Object* effect,
                              const platform::Ref<platform::Object>& parent)
{
    // The effect is null when copy_at had no template. With no parent given, the effect simply
    // stays where it was made.
    if (effect && parent)
        effect->set_parent(parent.get(), true);
}

void ParticleManager::GenerateParticle(platform::vec3 pos)
{
    copy_at(particle, "particle", pos, false);
}

void ParticleManager::GenerateBulletCarCollisionParticle(platform::vec3 pos)
{
    copy_at(bulletCarCollisionParticle, "bulletCarCollisionParticle", pos);
}

void ParticleManager::GenerateBulletCharCollisionParticle(platform::vec3 pos)
{
    copy_at(bloodParticle, "bloodParticle", pos);
}

void ParticleManager::GenerateCarCollisionParticle(platform::vec3 pos)
{
    copy_at(carCollisionParticle, "carCollisionParticle", pos);
}

void ParticleManager::GenerateSimpleBombExplosionParticle(platform::vec3 pos)
{
    copy_at(simpleBombParticle, "simpleBombParticle", pos);
}

void ParticleManager::GenerateFireCollisionParticle(platform::vec3 pos,
                                                    platform::Ref<platform::Object> parent)
{
    // The flames ride on what was hit.
    ride_on(copy_at(fireCollisionParticle, "fireCollisionParticle", pos), parent);
}

void ParticleManager::GenerateIceCrystleParticle(platform::vec3 pos,
                                                 platform::Ref<platform::Object> parent)
{
    ride_on(copy_at(iceCrystleParticle, "iceCrystleParticle", pos), parent);
}

namespace
{
// Places a fresh interface copy with its rectangle's reference point at a screen pixel. Its
// layout has not run yet, so the move is written as the anchored position rather than the
// transform, which the first layout would put back.
void place_on_screen(platform::Object& label, platform::vec2 pixel)
{
    // Set first, because the last line reads the local position back to get this pixel in the
    // parent's space.
    label.transform().set_position({pixel.x, pixel.y, 0});
    platform::RectTransform* rect = label.get_component<platform::RectTransform>();
    platform::Object* up = label.parent();
    platform::RectTransform* parent_rect =
        up ? up->get_component<platform::RectTransform>() : nullptr;
    // Without a rectangle on both the label and its parent there are no anchors to work from, so
    // the position just set has to do.
    if (!rect || !parent_rect)
        return;
    platform::vec2 size = parent_rect->rect_size();
    // The reference point is found in the parent's space, measured from its pivot. For an 800 by
    // 600 parent with pivot 0.5, lo is (-400, -300); a label anchored at 0 on both axes has that
    // corner as ref, so a local position of (-300, -200) becomes an anchored position of (100,
    // 100).
    platform::vec2 lo = -parent_rect->pivot * size;
    platform::vec2 amin = lo + size * rect->anchorMin;
    platform::vec2 amax = lo + size * rect->anchorMax;
    platform::vec2 ref = amin + (amax - amin) * rect->pivot;
    rect->anchoredPosition = platform::vec2(label.transform().local_position()) - ref;
}
} // namespace

void ParticleManager::GenerateDamageValueParticle(platform::vec3 pos, int value)
{
    // With no part given, this number is not merged with another.
    damage_value_on(pos, value, nullptr);
}

void ParticleManager::damage_value_on(platform::vec3 pos, int value, platform::Object* part)
{
    const double now = world().time().time();
    // Age counts from the first hit and later hits do not extend it, so steady fire starts a new
    // number at intervals. With a window of 0.1, a hit at 2.00 takes in one at 2.05, while one at
    // 2.12 gets its own label. Entries whose label is gone are dropped too, which is why the loop
    // below can use n.label without a test.
    std::erase_if(shown_, [&](const ShownNumber& n) {
        return !n.label || now - n.first_hit > tuning.merge_seconds;
    });
    if (part)
        for (ShownNumber& n : shown_)
            if (n.part == part)
            {
                // The merged number stays where its first hit put it; pos is not used on this
                // path.
                n.total += value;
                if (DamageParticleRefs* refs = n.label->get_component<DamageParticleRefs>())
                    refs->SetTextValue(n.total);
                return;
            }
    if (!damageTextParticle)
    {
        platform::report_fault(*this, "damageTextParticle", "no template to copy");
        return;
    }
    if (!mainCamera)
        if (platform::Camera* cam = platform::Camera::main(world()))
            mainCamera = cam; // the camera may have joined the scene after this manager
    if (!mainCamera)
    {
        platform::report_fault(*this, "mainCamera", "no camera to place a damage number");
        return;
    }
    platform::vec3 screen = mainCamera->world_to_screen_point(pos);
    // The copy goes under the template's own parent, whose rectangle place_on_screen needs for the
    // anchors.
    platform::Object* layer = damageTextParticle->parent();
    platform::Object& label = layer ? world().instantiate(*damageTextParticle, *layer)
                                    : world().instantiate(*damageTextParticle);
    label.transform().set_rotation(platform::quat(1, 0, 0, 0));
    // The fan advances only for new labels, so merged hits use up no slot.
    place_on_screen(label, platform::vec2(screen) + fan_offset());
    if (DamageParticleRefs* refs = label.get_component<DamageParticleRefs>())
        refs->SetTextValue(value);
    else
        platform::report_fault(*this, "damageTextParticle",
                               "the template has no "
                               "DamageParticleRefs");
    // The template is kept inactive, so the copy has to be switched on; by now its place and text
    // are set.
    label.set_active(true);
    // The hit's value starts the running total that later hits on this part add to.
    shown_.push_back({&label, part, now, value});
}

// Offsets taken in turn from a fixed fan: successive numbers land apart (alternating sides,
// stepping upwards) rather than stacking, and a run's numbers do not depend on any random draw.
platform::vec2 ParticleManager::fan_offset()
{
    const int slots = tuning.fan_slots;
    const int slot = next_slot_;
    // The slot is read before the step forward, so the first number gets slot 0 and no sideways
    // shift.
    next_slot_ = (next_slot_ + 1) % slots;
    if (slots < 2)
        return platform::vec2(0);
    // 0, +1, -1, +2, -2, ... across; the golden-ratio sequence up, so rows do not line up.
    const int across = (slot + 1) / 2 * (slot % 2 ? 1 : -1);
    // Half is the largest step to either side, which keeps the sideways shift within spread.x.
    // With 7 slots and a spread of (90, 40), half is 3: slot 3 gives across 2 and up 0.854, an
    // offset of about (60, 34), and slot 6 gives across -3, so x is -90.
    const float half = float(slots / 2);
    const float up = std::fmod(float(slot) * 0.618034f, 1.0f);
    return {tuning.spread.x * float(across) / std::max(half, 1.0f), tuning.spread.y * up};
}

void ParticleManager::InstantateCoin(platform::vec3 pos, int count)
{
    // A count of zero or less makes nothing. With no coin template, the fault is reported once per
    // coin asked for.
    for (int i = 0; i < count; ++i)
        if (platform::Object* c = copy_at(coin, "coin", pos))
            c->set_active(true);
}

void ParticleManager::unit_explosion(platform::vec3 pos)
{
    if (!explosion_particle)
        return; // a scene without the effect (tests, the menu) tears units apart quietly
    copy_at(explosion_particle, "explosion_particle", pos, false);
    // Sound and shake are each optional: a scene lacking either manager still gets the burst.
    if (SoundManager::instance)
        SoundManager::instance->play_explosion();
    if (CameraMovement::instance)
        CameraMovement::instance->shake(tuning.explosion_shake);
}

void ParticleManager::InstantiateCoinParticle(platform::vec3 pos)
{
    copy_at(particle, "particle", pos, false);
}
} // namespace game

/*
 * Turns a projectile's first contact into damage, visible feedback and its own removal. start()
 * schedules the end of a shot that hits nothing, while on_collision_enter() picks the damage
 * handler by the tag of the object it struck. Enemy-side ragdoll limbs and DM parts also get a
 * damage number and a sound. Effects go through ParticleManager, whose absence is reported and
 * costs the effect, not the damage.
 */
#include "player/bullet_collision.h"

#include "damage/bike_parts_damage_handler.h"
#include "damage/car_parts_damage_handler.h"
#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "damage/particle_manager.h"
#include "damage/ragdoll_parts_collision.h"
#include "flow/sound_manager.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace game
{
GW_COMPONENT(BulletCollision)
{
    GW_FIELD(bulletType);
    GW_FIELD(destroyTime).min(0.0f);
    GW_FIELD(DamageAmount);
    GW_OP(InstantiateCollisonParticle);
}

namespace
{
void play_hit_sound()
{
    if (SoundManager::instance)
        SoundManager::instance->play_hit();
}

// A null part, or one not linked to a destruction module, counts as not enemy and so gets neither
// number nor sound.
bool on_enemy_side(const DMPartDamageHandler* part)
{
    return part && part->destructionModuleHandler &&
           part->destructionModuleHandler->playerSide ==
               DestructionModuleHandler::PlayerSide::Enemy;
}

ParticleManager* effects()
{
    if (!ParticleManager::instance)
        platform::report_fault("a projectile hit found no ParticleManager in the scene");
    return ParticleManager::instance.get();
}
} // namespace

void BulletCollision::start()
{
    world().destroy(object(), destroyTime);
}

// Only the fire and ice effects use position and parent; the pistol spark ignores both.
void BulletCollision::InstantiateCollisonParticle(platform::vec3 position,
                                                  platform::Ref<platform::Object> parent)
{
    ParticleManager* fx = effects();
    if (!fx)
        return;
    switch (bulletType)
    {
    case BulletType::PistolBullet: // the spark shows where the projectile itself is
        fx->GenerateBulletCarCollisionParticle(transform().position());
        break;
    case BulletType::FireBullet:
        fx->GenerateFireCollisionParticle(position, parent);
        break;
    case BulletType::IceBullet:
        fx->GenerateIceCrystleParticle(position, parent);
        break;
    }
}

void BulletCollision::on_collision_enter(const platform::Collision& collision)
{
    if (hit_)
        return;
    // Raised before any damage is dealt, so a further contact reported while the object still
    // exists does nothing.
    hit_ = true;
    platform::Object& other = *collision.object;
    // The tag is read from other, but hit_body can be a different object: it is the effects'
    // parent and the place where a ragdoll limb is looked up.
    platform::Object* hit_body = collision.transform ? &collision.transform->object() : &other;
    // With no contact points, the projectile's own position stands in.
    platform::vec3 point =
        collision.contacts.empty() ? transform().position() : collision.contact(0).point;
    auto missing = [&](const char* what) {
        platform::report_fault(*this, "bulletType",
                               other.path() + " is tagged " + other.tag + " but has no " + what);
    };
    if (other.compare_tag("CarParts"))
    {
        if (CarPartsDamageHandler* piece = other.get_component<CarPartsDamageHandler>())
            piece->DamagePart(DamageAmount);
        else
            missing("CarPartsDamageHandler");
        InstantiateCollisonParticle(point, hit_body);
    }
    else if (other.compare_tag("BikeParts"))
    {
        if (BikePartsDamageHandler* piece = other.get_component<BikePartsDamageHandler>())
            piece->DamagePart(DamageAmount);
        else
            missing("BikePartsDamageHandler");
        // No parent is passed here, unlike the car branch, which hands over hit_body.
        InstantiateCollisonParticle(point, nullptr);
    }
    else if (other.compare_tag("EnemyRagdoll"))
    {
        // A limb without its component takes no damage, but the hit still shows.
        if (RagdollPartsCollision* limb = hit_body->get_component<RagdollPartsCollision>())
        {
            limb->Damage(DamageAmount, false, is_ice());
            if (on_enemy_side(limb->dMDamageHandler.get()))
                if (ParticleManager* fx = effects())
                    fx->damage_value_on(point, DamageAmount, &limb->object());
            if (on_enemy_side(limb->dMDamageHandler.get()))
                play_hit_sound();
        }
        // On a limb the pistol shows the character effect in place of its car spark; fire and ice
        // take the common path.
        if (bulletType == BulletType::PistolBullet)
        {
            if (ParticleManager* fx = effects())
                fx->GenerateBulletCharCollisionParticle(transform().position());
        }
        else
            InstantiateCollisonParticle(point, hit_body);
    }
    else if (other.compare_tag("DMParts"))
    {
        DMPartDamageHandler* part = other.get_component<DMPartDamageHandler>();
        if (part)
        {
            part->DamagePart(DamageAmount, nullptr, is_ice());
            if (on_enemy_side(part))
                if (ParticleManager* fx = effects())
                    fx->damage_value_on(point, DamageAmount, &part->object());
            if (on_enemy_side(part))
                play_hit_sound();
        }
        else
            missing("DMPartDamageHandler");
        // Also runs after a missing handler was reported, so the hit still shows.
        InstantiateCollisonParticle(point, hit_body);
    }
    else if (bulletType == BulletType::PistolBullet)
        InstantiateCollisonParticle(point, hit_body);
    // Each path past the hit_ test ends here. On other tags only a pistol bullet leaves an effect
    // first.
    world().destroy(object());
}
} // namespace game

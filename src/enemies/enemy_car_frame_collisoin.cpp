/*
 * Turns a collision with an object tagged PlayerShield into two independent results: a cancel flag
 * on the car's movement and a crash effect at the point of contact. The movement is looked up once
 * at start, and a frame without one still shows the effect.
 */
#include "enemies/enemy_car_frame_collisoin.h"

#include "damage/particle_manager.h"
#include "enemies/car_animation_movement.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace game
{
GW_COMPONENT(EnemyCarFrameCollisoin)
{
    GW_FIELD(carAnimationMovement);
}

void EnemyCarFrameCollisoin::start()
{
    // The search result replaces whatever the field held before, even when nothing is found.
    carAnimationMovement = object().get_component_in_parent<CarAnimationMovement>();
    if (!carAnimationMovement)
        platform::report_fault(*this, "carAnimationMovement",
                               "the frame is not inside an enemy car; shield touches do nothing");
}

void EnemyCarFrameCollisoin::on_collision_enter(const platform::Collision& collision)
{
    if (!collision.object || !collision.object->compare_tag("PlayerShield"))
        return;
    // Only raises the flag, before the particle check, so a scene without a ParticleManager still
    // gets the cancel.
    if (carAnimationMovement)
        carAnimationMovement->cancelSCAAttack = true;
    if (!ParticleManager::instance)
    {
        platform::report_fault(*this, "carAnimationMovement",
                               "a shield touch found no ParticleManager in the scene");
        return;
    }
    // A collision may carry no contacts, and then the frame's own position stands in; of several
    // contacts only the first is used.
    const platform::vec3 point =
        collision.contacts.empty() ? transform().position() : collision.contact(0).point;
    ParticleManager::instance->GenerateCarCollisionParticle(point);
}
} // namespace game
